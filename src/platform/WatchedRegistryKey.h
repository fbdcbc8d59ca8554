#pragma once
// A registry key opened with a watch on everything below it, for a cache of
// what is read from it: Stale says when that may no longer hold. A deleted key
// tells no more changes, but no longer answers either, so that counts too.

#include <windows.h>

#include "platform/UniqueHandle.h"

namespace platform {

class WatchedRegistryKey {
public:
    WatchedRegistryKey() = default;
    WatchedRegistryKey(const WatchedRegistryKey&) = delete;
    WatchedRegistryKey& operator=(const WatchedRegistryKey&) = delete;

    // Opens `path` under `root` anew (the key may have been deleted and made
    // again), watching it before the caller reads, so a change made during the
    // read makes the next Stale true. The key, or null when it cannot be opened.
    HKEY Open(HKEY root, const wchar_t* path);
    // True until Open has opened and watched the key, and after any change
    // below it or its deletion since.
    bool Stale() const;
    HKEY Key() const { return key_.get(); }
    void Close();

private:
    UniqueRegKey key_;
    UniqueHandle changed_;  // signalled by the registry on a change below the key
    bool watching_ = false;
};

}  // namespace platform
