#include "platform/WatchedRegistryKey.h"

namespace platform {

HKEY WatchedRegistryKey::Open(HKEY root, const wchar_t* path) {
    Close();
    if (RegOpenKeyExW(root, path, 0, KEY_READ | KEY_NOTIFY, &key_) != ERROR_SUCCESS) {
        key_ = nullptr;
        return nullptr;
    }
    if (!changed_) changed_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    constexpr DWORD kChanges = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET;
    watching_ = changed_ && ResetEvent(changed_.get()) &&
                RegNotifyChangeKeyValue(key_, TRUE, kChanges, changed_.get(), TRUE) == ERROR_SUCCESS;
    return key_;
}

bool WatchedRegistryKey::Stale() const {
    if (!watching_ || WaitForSingleObject(changed_.get(), 0) != WAIT_TIMEOUT) return true;
    return RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr) != ERROR_SUCCESS;
}

void WatchedRegistryKey::Close() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
    watching_ = false;
}

}  // namespace platform
