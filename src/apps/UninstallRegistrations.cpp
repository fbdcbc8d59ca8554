#include "apps/UninstallRegistrations.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/WatchedRegistryKey.h"

namespace {

struct WatchedKey {
    platform::WatchedRegistryKey key;
    std::shared_ptr<const UninstallRegistrationList> registrations;
};

std::mutex& CacheMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

// Never destroyed: the keys and events stay open for the process's life.
std::map<std::pair<HKEY, std::wstring>, WatchedKey>& Cache() {
    static auto* cache = new std::map<std::pair<HKEY, std::wstring>, WatchedKey>;
    return *cache;
}

}  // namespace

std::shared_ptr<const UninstallRegistrationList> CachedUninstallRegistrations(HKEY root, const wchar_t* keyPath,
                                                                              const UninstallRegistrationReader& read) {
    std::lock_guard<std::mutex> lock(CacheMutex());
    WatchedKey& watched = Cache()[{root, keyPath}];
    if (watched.registrations && !watched.key.Stale()) return watched.registrations;

    watched.registrations = nullptr;
    HKEY key = watched.key.Open(root, keyPath);
    if (!key) return std::make_shared<const UninstallRegistrationList>();
    auto registrations = std::make_shared<const UninstallRegistrationList>(read(key));
    // Kept only while the key is watched: otherwise every call reads it again.
    if (!watched.key.Stale()) watched.registrations = registrations;
    return registrations;
}
