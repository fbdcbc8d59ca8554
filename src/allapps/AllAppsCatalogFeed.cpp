/*
 * Builds the installed-app catalog on worker threads and hands it to the window. Each worker
 * stores its list through Deliver and then posts a message, and the window copies the list with
 * CopyPending. The prewarm worker first delivers the saved list from disk, then a fresh
 * enumeration, then loads icons into memory. The refresh worker waits for an uninstaller or a
 * short delay before it enumerates, and the folder watch enumerates again when the Start menu
 * changes. stopRequested is checked between the workers' steps, and refreshGeneration makes an
 * older refresh give up once a newer one starts.
 */
#include "allapps/AllAppsCatalogFeed.h"

#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <memory>
#include <system_error>

#include "platform/Log.h"
#include "apps/BuiltinIcons.h"
#include "apps/IconExtraction.h"
#include "apps/IconLoader.h"
#include "config/PathText.h"

namespace {

// Page zero's icons are the first 24 visible entries. Only the first 48 may be read from the cache
// file into memory, and extraction stops after 160 icons.
constexpr int kPageZeroIcons = 24;
constexpr int kDiskReadIcons = 48;
constexpr int kMaxExtractions = 160;
// In hiddenKeys an app is keyed by its normalized launch id, but a folder by this prefix plus its
// nameKey.
const std::wstring kFolderKeyPrefix = L"folder:";

// Owned by PrewarmThread, which frees it when it returns.
struct PrewarmParams {
    AllAppsCatalogFeed* owner = nullptr;
    CatalogPrewarm request;
};

bool HiddenIn(const std::unordered_set<std::wstring>& keys, const InstalledApp& entry) {
    if (keys.count(NormalizePathKey(entry.launchId)) != 0) return true;
    return entry.isFolder && keys.count(kFolderKeyPrefix + entry.nameKey) != 0;
}

// Icons come from the shortcut's target when there is one, otherwise from the launch id.
const std::wstring& IconPathOf(const InstalledApp& entry) {
    return entry.targetPath.empty() ? entry.launchId : entry.targetPath;
}

// Uninitializes only when initialization succeeded. A thread already initialized in another
// apartment mode gets a failure here and so no unmatched CoUninitialize.
class ComScope {
public:
    ComScope() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComScope() {
        if (ok_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool ok_;
};

// The worker side.
struct AllAppsWorkers {
    // Carries no data, since the list travels through Deliver and CopyPending. It is dropped when
    // the window callback is unset or the window is gone.
    static void Post(AllAppsCatalogFeed& owner, UINT message) {
        HWND window = owner.window ? owner.window() : nullptr;
        if (window && IsWindow(window)) PostMessageW(window, message, 0, 0);
    }

    // Entries with a built-in icon still use up one of the 24 slots, so the loop covers exactly
    // the visible first page.
    static void PrewarmCatalogIcons(const PrewarmParams& params, const std::vector<InstalledApp>& list) {
        IconLoader* loader = params.owner->iconLoader;
        if (!loader) return;
        int counted = 0;
        for (const InstalledApp& entry : list) {
            if (params.owner->stopRequested.load() || counted >= kPageZeroIcons) break;
            if (HiddenIn(params.request.hiddenKeys, entry) || !(entry.isFolder || entry.isPrimary)) continue;
            ++counted;
            const std::wstring& path = IconPathOf(entry);
            if (params.request.useMacIcons && BuiltinIconKindFor(path, entry.name) != BuiltinIconNone) continue;
            const std::wstring key = IconLoader::MakeIconKey(entry.launchId, entry.targetPath, params.request.iconPx,
                                                             params.request.useMacIcons, 0);
            loader->LoadFromDisk(key, path, true);
        }
    }

    // Copies pending under the lock so that the long extraction loop below runs without holding it
    // while Deliver may replace the list.
    static void WarmMemory(const PrewarmParams& params) {
        AllAppsCatalogFeed& owner = *params.owner;
        IconLoader* loader = owner.iconLoader;
        if (!loader) return;
        std::vector<InstalledApp> list;
        {
            std::lock_guard<std::mutex> lock(owner.mutex);
            list = owner.pending;
        }
        Microsoft::WRL::ComPtr<IWICImagingFactory> factory;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) {
            return;
        }
        int processed = 0;
        int extracted = 0;
        auto inMemory = [&](const std::wstring& key) {
            std::lock_guard<std::mutex> lock(loader->pixelMutex);
            return loader->pixels.count(key) != 0;
        };
        for (const InstalledApp& entry : list) {
            if (owner.stopRequested.load() || extracted >= kMaxExtractions) break;
            if (!(entry.isFolder || entry.isPrimary) || HiddenIn(params.request.hiddenKeys, entry)) continue;
            ++processed;
            const std::wstring& path = IconPathOf(entry);
            if (params.request.useMacIcons && ::BuiltinIconKindFor(path, entry.name) != BuiltinIconNone) continue;
            const std::wstring key = IconLoader::MakeIconKey(entry.launchId, entry.targetPath, params.request.iconPx,
                                                             params.request.useMacIcons, 0);
            // With 48 as the limit, an entry processed 30th that has a cache file gets its pixels
            // read into memory without a touch. One processed 60th with a cache file is skipped at
            // the next check without being read.
            if (processed <= kDiskReadIcons && !key.empty()) {
                if (inMemory(key)) {
                    if (processed <= kPageZeroIcons) loader->TouchRecent(IconLoader::CacheFilePath(key, path));
                    continue;
                }
                IconBitmap bitmap;
                if (IconLoader::ReadCacheFile(key, path, bitmap)) {
                    if (processed <= kPageZeroIcons) loader->TouchRecent(IconLoader::CacheFilePath(key, path));
                    loader->KeepPixelsIfRoom(key, std::move(bitmap));
                    continue;
                }
            }
            if (inMemory(key) || IconLoader::HasCacheFile(key, path)) continue;
            IconBitmap bitmap;
            if (ExtractShellItemImage(factory.Get(), entry.launchId, entry.targetPath, params.request.iconPx,
                                      params.request.useMacIcons, bitmap)) {
                ++extracted;
                if (!key.empty() && bitmap.Usable()) {
                    IconLoader::WriteCacheFile(key, path, bitmap);
                    loader->KeepPixelsIfRoom(key, std::move(bitmap));
                }
            }
            // Pauses after each extraction attempt, so 160 extractions add at least 480 ms on this
            // below-normal thread.
            Sleep(3);
        }
        // A prebuild is asked for only when new pixels were extracted.
        if (extracted > 0 && !owner.stopRequested.load()) Post(owner, WM_ALLAPPS_PREBUILD);
    }

    // StartPrewarm released ownership only after the thread started, so the params are freed
    // exactly once.
    static void PrewarmThread(PrewarmParams* raw) {
        std::unique_ptr<PrewarmParams> params(raw);
        AllAppsCatalogFeed& owner = *params->owner;
        {
            ComScope com;
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
            bool fromDisk = false;
            if (!owner.stopRequested.load()) {
                std::vector<InstalledApp> disk;
                // An empty or failed disk read is ignored, leaving the first delivery to the
                // enumeration.
                if (owner.source.loadCache && owner.source.loadCache(disk) && !disk.empty()) {
                    fromDisk = true;
                    owner.Deliver(disk);
                    PrewarmCatalogIcons(*params, disk);
                    LogMessage(L"AllApps prewarm: catalog + page0 icons from disk (%llu apps)",
                               static_cast<unsigned long long>(disk.size()));
                    Post(owner, WM_ALLAPPS_CATALOG_READY);
                    Post(owner, WM_ALLAPPS_PREBUILD);
                }
            }
            if (!owner.stopRequested.load() && owner.source.enumerate) {
                std::vector<InstalledApp> fresh = owner.source.enumerate();
                // An empty Start menu replaces the list of the last run too.
                if (!fresh.empty() || fromDisk) {
                    if (owner.source.save) owner.source.save(fresh);
                    owner.Deliver(fresh);
                    PrewarmCatalogIcons(*params, fresh);
                    LogMessage(L"AllApps prewarm: catalog ready (%llu apps)",
                               static_cast<unsigned long long>(fresh.size()));
                    Post(owner, WM_ALLAPPS_CATALOG_READY);
                    Post(owner, WM_ALLAPPS_PREBUILD);
                }
            }
            // Waits up to 16 × 50 = 800 ms before warming memory, ending early on stop.
            for (int i = 0; i < 16 && !owner.stopRequested.load(); ++i) Sleep(50);
            if (!owner.stopRequested.load()) WarmMemory(*params);
            // Set even after a stop, so that whoever waits on it is never left waiting.
            owner.prewarmDone.store(true);
        }
    }

    static void CatalogRefreshThread(AllAppsCatalogFeed* owner, const ProcessHandle& uninstaller, uint32_t generation) {
        ComScope com;
        // Turns false once Stop runs or StartRefresh increments the generation past the captured
        // one.
        auto waiting = [&] { return !owner->stopRequested.load() && owner->refreshGeneration.load() == generation; };
        // With an uninstaller it polls its exit every 50 ms for as long as that takes; without one
        // it waits up to 30 × 50 = 1.5 s.
        if (uninstaller) {
            // However long the uninstaller asks its questions; a newer refresh
            // takes over from this one.
            while (waiting() && WaitForSingleObject(uninstaller.get(), 50) == WAIT_TIMEOUT) {
            }
        } else {
            for (int i = 0; i < 30 && waiting(); ++i) Sleep(50);
        }
        if (!waiting() || !owner->source.enumerate) return;
        // Empty too, when the last application went.
        std::vector<InstalledApp> fresh = owner->source.enumerate();
        // Saves even an empty list, unlike EnumerateNow, which never saves an empty one.
        if (owner->source.save) owner->source.save(fresh);
        owner->Deliver(fresh);
        owner->prewarmDone.store(true);
        Post(*owner, WM_ALLAPPS_CATALOG_READY);
    }

    // On the folder watch's worker: the Start menu changed (an installer
    // added or removed shortcuts), so the catalog is built again.
    static void StartMenuChanged(AllAppsCatalogFeed& owner) {
        if (owner.stopRequested.load() || !owner.source.enumerate) return;
        ComScope com;
        // Empty too, when the last shortcut went.
        std::vector<InstalledApp> fresh = owner.source.enumerate();
        if (owner.stopRequested.load()) return;
        if (owner.source.save) owner.source.save(fresh);
        owner.Deliver(fresh);
        LogMessage(L"AllApps catalog: Start menu changed (%llu apps)", static_cast<unsigned long long>(fresh.size()));
        Post(owner, WM_ALLAPPS_CATALOG_READY);
    }
};

}  // namespace

// The flag is raised only after the list is stored, so a CopyPending that sees it reads the new
// list. The flag is never cleared here: the same list is copied again until replaced, which is why
// OnCatalogReady compares it with the current catalog.
void AllAppsCatalogFeed::Deliver(const std::vector<InstalledApp>& list) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending = list;
    }
    pendingReady.store(true);
}

bool AllAppsCatalogFeed::CopyPending(std::vector<InstalledApp>& out) {
    if (!pendingReady.load()) return false;
    std::lock_guard<std::mutex> lock(mutex);
    out = pending;
    return true;
}

// Starts at most one watch; its callback runs StartMenuChanged on the watch's worker.
void AllAppsCatalogFeed::StartWatch() {
    if (watch.Running() || !source.watchedFolders) return;
    watch.Start(source.watchedFolders(), [this] { AllAppsWorkers::StartMenuChanged(*this); });
}

// Once started, the thread stays joinable until Stop joins it, so a second call does nothing.
// Clears stopRequested before the worker can read it.
void AllAppsCatalogFeed::StartPrewarm(CatalogPrewarm request) {
    if (prewarmThread.joinable()) return;
    auto params = std::make_unique<PrewarmParams>();
    params->owner = this;
    params->request = std::move(request);
    stopRequested.store(false);
    try {
        PrewarmParams* raw = params.get();
        prewarmThread = startWorker([raw] { AllAppsWorkers::PrewarmThread(raw); });
        // Released only after startWorker returned; if it throws, the unique_ptr frees the params.
        params.release();
    } catch (const std::exception& error) {
        // Without the worker the first open enumerates by itself.
        LogMessage(L"AllAppsWindow::Initialize std::exception: %S", error.what());
        prewarmDone.store(true);
    }
}

// The window's fallback passes false, so that list is never saved.
std::vector<InstalledApp> AllAppsCatalogFeed::EnumerateNow(bool save) {
    std::vector<InstalledApp> fresh = source.enumerate ? source.enumerate() : std::vector<InstalledApp>{};
    if (save && !fresh.empty() && source.save) source.save(fresh);
    return fresh;
}

// The increment comes first so that a running refresh worker sees a stale generation and stops
// waiting. The join then waits for that worker before the new one takes refreshThread.
void AllAppsCatalogFeed::StartRefresh(ProcessHandle uninstaller) {
    const uint32_t generation = ++refreshGeneration;
    pendingReady.store(false);
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.clear();
    }
    if (refreshThread.joinable()) refreshThread.join();
    try {
        refreshThread = startWorker(
            [this, uninstaller, generation] { AllAppsWorkers::CatalogRefreshThread(this, uninstaller, generation); });
    } catch (const std::exception& error) {
        LogMessage(L"AllAppsWindow::StartCatalogRefresh std::exception: %S", error.what());
        prewarmDone.store(true);
    }
}

// The flag is set before the joins so that every wait loop ends. The watch stops first so that no
// new StartMenuChanged begins.
void AllAppsCatalogFeed::Stop() {
    stopRequested.store(true);
    watch.Stop();
    if (prewarmThread.joinable()) prewarmThread.join();
    if (refreshThread.joinable()) refreshThread.join();
}
