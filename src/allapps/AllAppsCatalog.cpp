// The window's side of the catalog hand-off: taking a catalog the feed
// brought, and what a new one changes on the panel.
#include "allapps/AllAppsWindow.h"
#include "platform/Log.h"

namespace {

constexpr UINT_PTR kCatalogPollTimer = 2;

}  // namespace

void AllAppsWindow::ReplaceCatalog(std::vector<InstalledApp> next) {
    // Every pointer into the old list dies with it: find the open folder again by
    // its unique name key (its launch id is its first member's and may change)
    // and rebuild the visible list before anything can read it.
    std::wstring folderKey;
    const bool hadFolder = openFolder != nullptr;
    if (hadFolder) folderKey = openFolder->nameKey;
    visibleEntries.clear();
    openFolder = nullptr;
    filter.Forget();
    catalog = std::move(next);
    if (hadFolder) {
        for (const InstalledApp& entry : catalog) {
            if (entry.isFolder && entry.nameKey == folderKey) {
                openFolder = &entry;
                break;
            }
        }
        if (!openFolder) page = pageBeforeFolder;
    }
    ApplyFilterAndLayout();
}

void AllAppsWindow::TryAdoptPendingCatalog() {
    std::vector<InstalledApp> copy;
    if (catalogReady || !catalogFeed.CopyPending(copy)) return;
    ReplaceCatalog(std::move(copy));
    catalogReady = true;
}

void AllAppsWindow::OnCatalogReady() {
    std::vector<InstalledApp> copy;
    if (!catalogReady || !catalogFeed.CopyPending(copy)) return;
    // A folder's members, a target or a category may change under an
    // unchanged name: the whole list decides.
    if (copy == catalog) return;
    ReplaceCatalog(std::move(copy));
    visualsValid = false;
    if (visible) {
        FullRefresh();
        RedrawHover();
        FireRequestFrame();
    } else {
        PrebuildHiddenVisuals();
    }
}

void AllAppsWindow::OnCatalogPollTimer() {
    if (!catalogPollActive) {
        if (Window()) KillTimer(Window(), kCatalogPollTimer);
        return;
    }
    TryAdoptPendingCatalog();
    if (!catalogReady) {
        ++catalogPollCount;
        if (catalogPollCount <= kCatalogPollLimit) return;
        ReplaceCatalog(catalogFeed.EnumerateNow(false));
        catalogReady = true;
        LogMessage(L"AllApps catalog fallback enumeration: %llu apps", static_cast<unsigned long long>(catalog.size()));
    }
    catalogPollActive = false;
    if (Window()) KillTimer(Window(), kCatalogPollTimer);
    LogMessage(L"AllApps catalog adopted after %d retries (%llu apps)", catalogPollCount,
               static_cast<unsigned long long>(catalog.size()));
    FullRefresh();
    RedrawHover();
    FireRequestFrame();
}

void AllAppsWindow::StartCatalogRefresh(ProcessHandle uninstaller) {
    catalogReady = false;
    visualsValid = false;
    catalogFeed.StartRefresh(std::move(uninstaller));
}
