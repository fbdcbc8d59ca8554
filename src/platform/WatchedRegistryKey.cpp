/*
 * Opens a registry key with a change event armed on its whole subtree, so a caller can tell when
 * what it read may be stale.
 */
#include "platform/WatchedRegistryKey.h"

namespace platform {

HKEY WatchedRegistryKey::Open(HKEY root, const wchar_t* path) {
    Close();
    key_ = OpenRegKey(root, path, KEY_READ | KEY_NOTIFY);
    const HKEY opened = key_.get();
    if (!opened) return nullptr;
    if (!changed_) changed_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    constexpr DWORD kChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
    // The manual-reset event outlives reopens, so it is cleared before arming; any failure here
    // leaves Stale true.
    watching_ = changed_ && ResetEvent(changed_.get()) &&
                RegNotifyChangeKeyValue(opened, TRUE, kChanges, changed_.get(), TRUE) == ERROR_SUCCESS;
    return opened;
}

bool WatchedRegistryKey::Stale() const {
    if (!watching_ || WaitForSingleObject(changed_.get(), 0) != WAIT_TIMEOUT) return true;
    // A deleted key stops answering this query, which also counts as stale.
    return RegQueryInfoKeyW(key_.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr) != ERROR_SUCCESS;
}

void WatchedRegistryKey::Close() {
    key_.reset();
    watching_ = false;
}

}  // namespace platform
