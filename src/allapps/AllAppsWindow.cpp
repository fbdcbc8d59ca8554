// The window, its composition tree, the release of surfaces and teardown.
#include "allapps/AllAppsWindow.h"

#include <algorithm>
#include <system_error>

#include "allapps/AllAppsGeometry.h"
#include "platform/ExceptionGuard.h"
#include "platform/Log.h"
#include "config/PathText.h"
#include "render/CompositionHost.h"

namespace {

constexpr wchar_t kClassName[] = L"VantreelAllAppsWindow";
// Timer 2 is kept apart from kPrebuildRetryTimer (3), because HandleMessage tells both apart only
// by their id in WM_TIMER.
constexpr UINT_PTR kCatalogPollTimer = 2;

// The prewarm's icons at the size the panel will have on the monitor.
CatalogPrewarm PrewarmFor(HMONITOR monitor, float scale, bool hideTaskbar, float dockReserve, bool useMacIcons,
                          const std::unordered_set<std::wstring>& hiddenKeys) {
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // A null monitor means the primary one. If GetMonitorInfoW fails, the work area is taken as
    // 1280 x 800 DIP times the scale.
    HMONITOR target = monitor ? monitor : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    int workWidth = static_cast<int>(1280 * scale);
    int workHeight = static_cast<int>(800 * scale);
    if (GetMonitorInfoW(target, &info)) {
        const RECT work = EffectiveWorkArea(info.rcWork, info.rcMonitor, hideTaskbar, scale);
        workWidth = work.right - work.left;
        workHeight = work.bottom - work.top;
    }
    return {PrewarmIconPx(workWidth, workHeight, scale, dockReserve), useMacIcons, hiddenKeys};
}

}  // namespace

std::unordered_map<std::wstring, SurfaceBrush> MakeTileLabelCache() {
    // Starts with 8 buckets and a maximum load factor of 1.
    std::unordered_map<std::wstring, SurfaceBrush> cache(8);
    cache.max_load_factor(1.0f);
    return cache;
}

AllAppsWindow::~AllAppsWindow() { Shutdown(); }

// The filter may change openFolder and indexLetter through the query, so both are read back from
// it. Resizing the letter vectors keeps the existing values, and new letters start at rest (scale
// 1, lift 0).
void AllAppsWindow::ApplyFilterAndLayout() {
    AllAppsQuery query{searchText, categoryTab, hiddenView, openFolder, indexLetter};
    filter.Order(catalog, hiddenKeys, query, visibleEntries, indexLetters);
    openFolder = query.openFolder;
    indexLetter = query.indexLetter;
    if (openFolder) {
        letterScales.clear();
        letterLifts.clear();
    } else {
        letterScales.resize(indexLetters.size(), 1.0f);
        letterLifts.resize(indexLetters.size(), 0.0f);
    }
    const int n = static_cast<int>(visibleEntries.size());
    // The page count rounds up and is never below 1. For example, 0 or 24 entries give one page
    // and 25 give two. The page is then clamped into that range.
    pageCount = std::max(1, (n + kSlotsPerPage - 1) / kSlotsPerPage);
    page = std::clamp(page, 0, pageCount - 1);
}

bool AllAppsWindow::SetHiddenApps(const std::vector<std::wstring>& hiddenApps) {
    std::unordered_set<std::wstring> next;
    next.reserve(hiddenApps.size());
    for (const std::wstring& key : hiddenApps) {
        // Empty keys are skipped, and keys that normalize to the same path collapse into one.
        if (!key.empty()) next.insert(NormalizePathKey(key));
    }
    // Returns true, and marks the visuals stale, only when the set actually changed.
    if (next == hiddenKeys) return false;
    hiddenKeys.swap(next);
    visualsValid = false;
    return true;
}

void AllAppsWindow::Initialize(HMONITOR monitorHandle, const DockConfig& config, float scaleFactor, float reserveDip) {
    platform::Guarded(L"AllAppsWindow::Initialize", [&] {
        monitor = monitorHandle;
        dockReserve = reserveDip;
        hideTaskbar = config.hideTaskbar;
        // The looks and hidden keys are taken before the prewarm, because PrewarmFor reads the
        // scale, useMacIcons and hiddenKeys.
        TakeLooks(config, scaleFactor);
        SetHiddenApps(config.hiddenApps);
        PrepareLauncherBackdrop(composition, monitor);
        EnsureWindow();
        // The feed gets the icon loader before the prewarm starts.
        catalogFeed.iconLoader = iconLoader;
        if (!catalogReady)
            catalogFeed.StartPrewarm(PrewarmFor(monitor, scale, hideTaskbar, dockReserve, useMacIcons, hiddenKeys));
        catalogFeed.StartWatch();
    });
}

const platform::WindowBinding<AllAppsWindow> AllAppsWindow::kWindowBinding{
    L"AllAppsWindow::HandleMessage", kWindowHandle, platform::MessageHandler<&AllAppsWindow::HandleMessage>};

LRESULT AllAppsWindow::HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Input messages go first to HandleInput, but only for this window's own handle.
    if (Window() == hwnd && HandleInput(message, wParam, lParam)) return 0;
    switch (message) {
        case WM_ALLAPPS_CATALOG_READY:
            OnCatalogReady();
            return 0;
        case WM_ALLAPPS_PREBUILD:
            PrebuildHiddenVisuals();
            return 0;
        case WM_ALLAPPS_ICONS_READY:
            OnIconsReady();
            return 0;
        case WM_TIMER:
            if (wParam == kCatalogPollTimer) {
                OnCatalogPollTimer();
                return 0;
            }
            if (wParam == kPrebuildRetryTimer) {
                // The retry timer fires once: it is killed before the prebuild runs again.
                KillTimer(hwnd, kPrebuildRetryTimer);
                PrebuildHiddenVisuals();
                return 0;
            }
            break;
        case WM_SYSCOMMAND:
            // The low four bits of a WM_SYSCOMMAND wParam are masked off before the command is
            // compared.
            if ((wParam & 0xFFF0) != SC_CLOSE) break;
            [[fallthrough]];
        case WM_CLOSE:
            // Alt+F4 closes the panel as Esc does; the window itself lives
            // until Shutdown.
            Hide();
            return 0;
        case WM_NCDESTROY:
            // A window lost some other way leaves the launcher closed.
            if (Window() == hwnd) Hide();
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void AllAppsWindow::EnsureWindow() {
    // A live window is reused. A stale handle is destroyed before a new window is made.
    if (Window() && IsWindow(Window())) return;
    Destroy();
    // The menus run only over the window, and act on the panel.
    AllAppsMenus::Panel& panel = menus.panel;
    // The menu hooks capture this, so they are valid only while the window object lives.
    panel.window = [this] { return Window(); };
    panel.style = [this] { return AllAppsMenus::Style{theme, glassOpacity, scale}; };
    panel.hide = [this] { Hide(); };
    panel.refocus = [this] {
        if (visible && Window() && IsWindow(Window())) ActivateForeground();
    };
    panel.startEntry = [this](const InstalledApp& entry) { return StartEntry(entry); };
    // Finds the folder among the shown entries by nameKey, turns to its page and activates its
    // slot. If the folder is not found, nothing happens.
    panel.openFolder = [this](const InstalledApp& folder) {
        for (size_t i = 0; i < visibleEntries.size(); ++i) {
            if (visibleEntries[i]->isFolder && visibleEntries[i]->nameKey == folder.nameKey) {
                // For example, index 30 gives page 1 and slot 6.
                page = static_cast<int32_t>(i / kSlotsPerPage);
                ActivateEntry(static_cast<int>(i % kSlotsPerPage));
                return;
            }
        }
    };
    panel.hiddenChanged = [this] {
        hoveredSlot = -1;
        RefreshAll();
    };
    panel.refreshCatalog = [this](ProcessHandle uninstaller) { StartCatalogRefresh(std::move(uninstaller)); };
    panel.pinToDock = [this](const InstalledApp& entry) {
        // Returns false when the dock gave no pin callback.
        if (!callbacks.onPinToDock) return false;
        callbacks.onPinToDock(entry);
        return true;
    };
    panel.hideApp = [this](const InstalledApp& entry) {
        if (callbacks.onHideApp) callbacks.onHideApp(entry);
    };
    panel.unhideApp = [this](const InstalledApp& entry) {
        if (callbacks.onUnhideApp) callbacks.onUnhideApp(entry);
    };
    panel.unhideAll = [this] {
        if (callbacks.onUnhideAll) callbacks.onUnhideAll();
    };
    HINSTANCE module = instance ? instance : GetModuleHandleW(nullptr);
    platform::RegisterWindowClass(module, kClassName, &platform::WindowProcedure<kWindowBinding>);
    // Our compositor presents the panel with UpdateLayeredWindow, which needs the
    // window's own redirection surface: no WS_EX_NOREDIRECTIONBITMAP.
    CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"全部应用", WS_POPUP, 0, 0, 792, 552, nullptr,
                    nullptr, module, this);
    // Without a window or a composition host no tree is built, so TileSlotsBuilt stays false and
    // the painters return early.
    if (!Window() || !composition) return;
    // Surfaces and brushes kept from an earlier window hang on sprites of its
    // tree: the new tree is drawn afresh, every sprite on a surface of its own.
    ReleaseVisuals();
    BuildVisualTree();
}

void AllAppsWindow::BuildVisualTree() {
    try {
        // If BuildTree fails, no slots are made and the tile painters do nothing.
        if (!BuildTree(*composition, kLauncherBlur, GlassStyle::Panel)) return;
        const comp::Compositor& compositor = composition->compositor;
        // The glass draws its rim for the radius it was last placed with: place
        // it as the panel will stand, so the first frame equals every later one.
        Glass().SetBounds(16.0f * scale, 16.0f * scale, panelWidth * scale, panelHeight * scale, 20.0f * scale);
        Glass().UpdateLauncherTint(theme, 1.0f - launcherTransparency, scale);
        // The tint's inputs are recorded so that a later tint change can be compared against them.
        tintApplied = true;
        tintTheme = theme;
        tintOpacity = 1.0f - launcherTransparency;
        tintScale = scale;

        searchView.sprite = compositor.CreateSpriteVisual();
        emptyView.sprite = compositor.CreateSpriteVisual();
        emptyView.sprite.IsVisible(false);
        caretView.sprite = compositor.CreateSpriteVisual();
        caretView.sprite.IsVisible(false);
        hoverView.sprite = compositor.CreateSpriteVisual();
        hoverView.sprite.IsVisible(false);
        tileClip = compositor.CreateContainerVisual();
        // A zero inset clip cuts the tiles to the clip container's own bounds.
        tileClip.Clip(compositor.CreateInsetClip(0.0f, 0.0f, 0.0f, 0.0f));
        tileContainer = compositor.CreateContainerVisual();
        tileClip.Children().InsertAtTop(tileContainer);
        pageDotsView.sprite = compositor.CreateSpriteVisual();
        pageDotsView.sprite.IsVisible(false);
        indexBarView.sprite = compositor.CreateSpriteVisual();
        indexBarView.sprite.IsVisible(false);

        // Each InsertAtTop goes above the one before it. So the index bar ends up on top, the
        // search sprite lowest, and the hover highlight under the tiles.
        Root().Children().InsertAtTop(searchView.sprite);
        Root().Children().InsertAtTop(emptyView.sprite);
        Root().Children().InsertAtTop(caretView.sprite);
        Root().Children().InsertAtTop(hoverView.sprite);
        Root().Children().InsertAtTop(tileClip);
        Root().Children().InsertAtTop(pageDotsView.sprite);
        Root().Children().InsertAtTop(indexBarView.sprite);

        tileSlots.resize(kSlotsPerPage);
        for (AllAppsTileSlot& slot : tileSlots) {
            slot.slotVisual = compositor.CreateContainerVisual();
            slot.iconVisual = compositor.CreateSpriteVisual();
            slot.labelVisual = compositor.CreateSpriteVisual();
            slot.slotVisual.Children().InsertAtTop(slot.iconVisual);
            slot.slotVisual.Children().InsertAtTop(slot.labelVisual);
            slot.slotVisual.IsVisible(false);
            tileContainer.Children().InsertAtTop(slot.slotVisual);
        }
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::BuildVisualTree failed: 0x%08X", static_cast<unsigned>(error.code()));
        // Clearing the slots after a failure makes TileSlotsBuilt false, so nothing uses a
        // half-built tree.
        tileSlots.clear();
    }
}

void AllAppsWindow::ReleaseVisuals() {
    // Everything kept as painted is forgotten. The next refresh then repaints each element,
    // because its look no longer matches the look it last painted.
    tintApplied = false;
    visualsValid = false;
    tileSurfaceCache.clear();
    // A zero label size can never match a real one, so the next rebuild also resets the label
    // cache's recorded scale and theme.
    cacheLabelPx = {0, 0};
    tileLabelFormat.Reset();
    try {
        for (AllAppsTileSlot& slot : tileSlots) {
            slot.visible = false;
            slot.surfaceKey.clear();
            if (slot.slotVisual) slot.slotVisual.IsVisible(false);
            if (slot.iconVisual) slot.iconVisual.Brush(nullptr);
            if (slot.labelVisual) slot.labelVisual.Brush(nullptr);
        }
        emptyPaintedKey.clear();
        // A painted x of -1 can never match a real caret position, so the caret surface is painted
        // again.
        caretPaintedX = -1.0f;
        chromeLook = ChromeLook();
        searchLook = SearchFieldLook();
        indexBarLook = IndexBarLook();
        pageDotsLook = PageDotsLook();
        hoverDrawnSlot = -1;
        chromeView.Clear();
        searchView.Clear();
        // These sprites are also hidden. The chrome and search sprites are only cleared.
        for (SpriteSurface* view : {&pageDotsView, &indexBarView, &hoverView, &caretView, &emptyView}) {
            view->Clear();
            if (view->sprite) view->sprite.IsVisible(false);
        }
    } catch (const comp::HResultError&) {
        platform::LogCaughtException(L"AllAppsWindow::ReleaseVisuals");
    }
}

void AllAppsWindow::Shutdown() {
    // The catalog workers are stopped first. The panel is then hidden and its visuals released,
    // and the window is destroyed last.
    catalogFeed.Stop();
    Hide();
    ReleaseVisuals();
    Destroy();
}
