#pragma once
// The catalog hand-off: workers produce the catalog away from the UI thread
// (the saved list, a fresh enumeration, one after an uninstall, one when the
// Start menu changes) and hand it over through one guarded slot, then tell
// the window by a posted message. The prewarm worker also brings page 0's
// icons into memory so the hidden prebuild finds them.

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "allapps/AllAppsCatalogSource.h"
#include "apps/FolderWatch.h"
#include "apps/InstalledApp.h"
#include "apps/Uninstall.h"
#include "platform/JoinableThread.h"

class IconLoader;

constexpr UINT WM_ALLAPPS_CATALOG_READY = 0x8047;
constexpr UINT WM_ALLAPPS_PREBUILD = 0x8049;

// What the prewarm brings into memory: page 0's icons at their size and style,
// leaving out the hidden entries.
struct CatalogPrewarm {
    int iconPx = 48;
    bool useMacIcons = true;
    std::unordered_set<std::wstring> hiddenKeys;
};

class AllAppsCatalogFeed {
public:
    // The window the workers tell; null while there is none.
    explicit AllAppsCatalogFeed(std::function<HWND()> windowOf) : window(std::move(windowOf)) {}
    AllAppsCatalogFeed(const AllAppsCatalogFeed&) = delete;
    AllAppsCatalogFeed& operator=(const AllAppsCatalogFeed&) = delete;
    ~AllAppsCatalogFeed() { Stop(); }

    void StartPrewarm(CatalogPrewarm request);
    void StartWatch();
    // After an uninstall: a new catalog once the uninstaller's process has ended
    // (after a short pause when there is none to wait for). Empties the slot.
    void StartRefresh(ProcessHandle uninstaller);
    // The catalog the workers left in the slot, when one waits there.
    bool CopyPending(std::vector<InstalledApp>& out);
    // Reads the catalog on the calling thread, when no worker brought one.
    std::vector<InstalledApp> EnumerateNow(bool save);
    // The worker side: fills the slot.
    void Deliver(const std::vector<InstalledApp>& list);
    // Ends the workers and the watch; waits for them.
    void Stop();

    std::function<HWND()> window;
    IconLoader* iconLoader = nullptr;
    // Where catalogs come from; tests inject their own and count enumerations.
    AllAppsCatalogSource source = RealAllAppsCatalogSource();
    std::function<platform::JoinableThread(std::function<void()>)> startWorker = [](std::function<void()> body) {
        return platform::StartJoinableThread(std::move(body));
    };

    std::atomic<bool> stopRequested{false};
    std::atomic<bool> pendingReady{false};
    std::atomic<bool> prewarmDone{false};
    std::mutex mutex;
    std::vector<InstalledApp> pending;
    platform::JoinableThread prewarmThread;
    platform::JoinableThread refreshThread;
    // Tells a refresh still waiting for an uninstaller that a newer one took over.
    std::atomic<uint32_t> refreshGeneration{0};
    FolderWatch watch;
};
