// Opening, closing, theming, device loss and the hidden prebuild of page 0.
#include <algorithm>
#include <cmath>
#include <utility>

#include "allapps/AllAppsGeometry.h"
#include "platform/ExceptionGuard.h"
#include "allapps/AllAppsWindow.h"
#include "platform/Log.h"
#include "render/CompositionHost.h"

namespace {

// Timer ids for this window; Hide kills both, so neither the caret blink nor the catalog poll runs
// while the panel is hidden.
constexpr UINT_PTR kCaretTimer = 1;
constexpr UINT_PTR kCatalogPollTimer = 2;
// While catalogPollActive holds, the poll timer armed at the end of Toggle fires every 25 ms.
constexpr UINT kCatalogPollMs = 25;

// Value, velocity and target are zeroed together, so a spring restarts at rest instead of carrying
// motion from the last visit.
void ResetSpring(Spring& spring) { spring.value = spring.velocity = spring.target = 0.0f; }

// A null handle falls back to the primary monitor, the one holding (0, 0); cbSize is set as
// GetMonitorInfoW requires, and false is returned when the call fails so callers can stop.
bool MonitorInfoOf(HMONITOR given, MONITORINFO& info) {
    HMONITOR target = given ? given : MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY);
    info = {};
    info.cbSize = sizeof(info);
    return GetMonitorInfoW(target, &info) != FALSE;
}

}  // namespace

void PrepareLauncherBackdrop(CompositionHost* composition, HMONITOR monitor) {
    MONITORINFO info;
    // The band reaches at least from 0 to 552: a monitor spanning 0..1080 gives 0..1080, and one
    // at -1080..0 gives -1080..552.
    if (!composition || !MonitorInfoOf(monitor, info)) return;
    // The window is made hidden at the screen's top left, 552 pixels high, and
    // its tree is composed there before the prebuild moves it.
    GlassLayer::PrepareBackdrop(composition->compositor.Backdrop(), kLauncherBlur, GlassStyle::Panel,
                                std::min<int>(info.rcMonitor.top, 0), std::max<int>(info.rcMonitor.bottom, 552));
}

// Releases the same blur and style that PrepareLauncherBackdrop and Toggle prepare.
void ReleaseLauncherBackdrop(CompositionHost* composition) {
    if (composition) GlassLayer::ReleaseBackdrop(composition->compositor.Backdrop(), kLauncherBlur, GlassStyle::Panel);
}

// The tint is pushed only when force is set, it was never applied, the theme changed, the opacity
// (1 minus launcherTransparency) moved more than 0.005, or the scale moved more than 0.01. For
// example, transparency 0.3 gives opacity 0.7, and a later 0.302 is skipped. When changed is
// given, it reports whether a push happened.
void AllAppsWindow::ApplyTintIfChanged(bool force, bool* changed) {
    const float opacity = 1.0f - launcherTransparency;
    const bool differs = force || !tintApplied || theme != tintTheme || std::fabs(tintOpacity - opacity) > 0.005f ||
                         std::fabs(tintScale - scale) > 0.01f;
    if (changed) *changed = differs;
    if (!differs) return;
    Glass().UpdateLauncherTint(theme, opacity, scale);
    // The recorded values are what the next call compares against; ApplyTheme clears tintApplied
    // to force the next push.
    tintApplied = true;
    tintTheme = theme;
    tintOpacity = opacity;
    tintScale = scale;
}

// Panel DIP sizes times scale give pixels, and the inset gives every sprite one origin. The dots
// are 260 DIP wide and centred: for width 800 at scale 1.5, w = 1200 and x = (1200 - 390) / 2 +
// inset = 405 + inset. Their top stands 106 DIP above the panel's bottom, and the 54 DIP index
// bar's top stands 114 DIP above it.
void AllAppsWindow::PlaceVisuals() {
    const float s = scale;
    const float w = panelWidth * s;
    const float h = panelHeight * s;
    const float inset = kAllAppsInsetDip * s;
    Glass().SetBounds(inset, inset, w, h, 20.0f * s);
    chromeView.sprite.Offset({inset, inset, 0.0f});
    chromeView.sprite.Size({w, h});
    tileClip.Offset({inset, inset, 0.0f});
    tileClip.Size({w, h});
    // The container goes back to the clip's origin at full opacity, dropping any slide that was
    // left over.
    tileContainer.Offset({0.0f, 0.0f, 0.0f});
    tileContainer.Size({w, h});
    tileContainer.Opacity(1.0f);
    pageDotsView.sprite.Offset({(w - 260.0f * s) * 0.5f + inset, (panelHeight - 106.0f) * s + inset, 0.0f});
    pageDotsView.sprite.Size({260.0f * s, 18.0f * s});
    indexBarView.sprite.Offset({inset, (panelHeight - 114.0f) * s + inset, 0.0f});
    indexBarView.sprite.Size({w, 54.0f * s});
}

// This is the only refresh here that marks the visuals valid; RefreshAll also redraws the hover
// and passes the pace through, and its callers set visualsValid themselves.
void AllAppsWindow::FullRefresh() {
    ApplyFilterAndLayout();
    RedrawChrome();
    RedrawPageDots();
    RedrawIndexBar();
    RebuildPageVisuals();
    visualsValid = true;
}

void AllAppsWindow::RefreshAll(LabelPace pace) {
    ApplyFilterAndLayout();
    RedrawChrome();
    RedrawPageDots();
    RedrawIndexBar();
    RebuildPageVisuals(pace);
    RedrawHover();
}

// Transparency is clamped to [0, 1] and the scale floored at 1, so a 0.8 factor draws at 1.0.
void AllAppsWindow::TakeLooks(const DockConfig& config, float scaleFactor) {
    theme = config.theme;
    glassOpacity = config.glassOpacity;
    launcherTransparency = std::clamp(config.allAppsTransparency, 0.0f, 1.0f);
    useMacIcons = config.useMacIcons;
    magnifyEnabled = config.magnifyEnabled;
    scale = std::max(scaleFactor, 1.0f);
}

// A press while visible hides the panel; otherwise the open runs in order: looks and reserve are
// taken, the window and tree are checked, the catalog is adopted, the panel is sized, leftover
// state is reset, and a full or partial refresh runs. Only then is the window shown and activation
// posted. Exceptions are logged and not rethrown.
void AllAppsWindow::Toggle(HMONITOR monitorHandle, const DockConfig& config, float scaleFactor, float reserve) {
    try {
        if (visible) {
            Hide();
            return;
        }
        const uint64_t start = tickCount();
        // The press's own time: a queue held up by other work counts too.
        const DWORD queued = GetTickCount() - static_cast<DWORD>(GetMessageTime());
        // prepared starts at 0, so LogIfSlow ignores this opening until the end of Toggle sets it.
        opening = {queued < 60000 ? queued : 0, start, 0};
        // A press within kReopenGuardMs of Hide is ignored, so the click that closed the panel
        // does not reopen it.
        if (hiddenAt != 0 && start - hiddenAt < kReopenGuardMs) {
            LogMessage(L"AllApps: a press %llu ms after the close is taken as the click that closed",
                       static_cast<unsigned long long>(start - hiddenAt));
            return;
        }
        // Kept for comparison after TakeLooks: a change of icon style invalidates every tile's
        // surface key.
        const bool oldMacIcons = useMacIcons;
        const bool hiddenChanged = SetHiddenApps(config.hiddenApps);
        TakeLooks(config, scaleFactor);
        // The dock's height follows its icon size: the panel stands above the
        // dock as it is now.
        dockReserve = reserve;

        EnsureWindow();
        // Without these nothing can be drawn, and the open ends with visible still false.
        if (!Window() || !Target() || !TileSlotsBuilt()) {
            LogMessage(L"AllAppsWindow::Toggle aborted: window/visual tree not ready");
            return;
        }

        TryAdoptPendingCatalog();
        const bool wasReady = catalogReady;
        // Without a catalog the grid opens empty, visualsValid is cleared, and polling is armed;
        // if the prewarm is already done, the catalog is enumerated at once and no poll is needed.
        if (catalogReady) {
            catalogPollActive = false;
        } else {
            catalogPollActive = true;
            catalogPollCount = 0;
            ReplaceCatalog({});
            visualsValid = false;
            if (catalogFeed.prewarmDone.load()) {
                ReplaceCatalog(catalogFeed.EnumerateNow(true));
                catalogReady = true;
                catalogPollActive = false;
            }
        }
        LogMessage(L"AllApps perf: catalog ready +%llu ms (prewarm=%d, prewarmReady=%d, pending=%d, apps=%llu)",
                   static_cast<unsigned long long>(tickCount() - start), wasReady ? 1 : 0,
                   catalogFeed.pendingReady.load() ? 1 : 0, catalogPollActive ? 1 : 0,
                   static_cast<unsigned long long>(catalog.size()));

        MONITORINFO info;
        // An unreadable monitor ends the open after the catalog work but before anything is shown.
        if (!MonitorInfoOf(monitorHandle, info)) return;
        const RECT& work = info.rcWork;
        const PanelSize panel = PanelSizeFor(work.right - work.left, work.bottom - work.top, scale, dockReserve);
        panelWidth = panel.width;
        panelHeight = panel.height;
        // A size within half a DIP of the last full build keeps the built visuals.
        const bool sizeChanged =
            std::fabs(panelWidth - builtWidth) > 0.5f || std::fabs(panelHeight - builtHeight) > 0.5f;
        const RECT rect = AllAppsWindowRect(work, info.rcMonitor, panel, scale, dockReserve);
        // The rows under the panel, released while it was hidden, are read
        // back from their file meanwhile.
        if (composition)
            GlassLayer::PrepareBackdrop(composition->compositor.Backdrop(), kLauncherBlur, GlassStyle::Panel, rect.top,
                                        rect.bottom);

        // Set when the last visit left search, tab, hidden view, letter, page or folder away from
        // its default; only then does an unchanged panel still get a full refresh.
        const bool dirty = !searchText.empty() || !imeComposition.empty() || categoryTab != 0 || hiddenView ||
                           indexLetter != 0 || page != 0 || openFolder != nullptr;
        searchText.clear();
        imeComposition.clear();
        categoryTab = 0;
        hiddenView = false;
        indexLetter = 0;
        page = 0;
        openFolder = nullptr;
        pageBeforeFolder = 0;
        // Hover, pointer, spring, slide, wheel and drag state are reset on every open, whatever
        // the last visit left.
        hoveredLetter = hoveredTab = hoveredSlot = hoveredFooter = -1;
        closeHovered = backHovered = powerHovered = searchHovered = searchClearHovered = restoreAllHovered = false;
        caretBlink = CaretBlink(caretTiming());
        iconsMissing.clear();
        pointerInGrid = false;
        ResetSpring(gridSpring);
        tilesAnimating = false;
        pointerOnIndexBar = false;
        ResetSpring(indexSpring);
        indexAnimating = false;
        slideOffset = 0.0f;
        slideOpacity = 1.0f;
        sliding = false;
        wheelAccum = 0;
        dragArmed = dragging = false;
        // Tiles and letters still magnified from the last visit come back at rest;
        // the letters are drawn into the index bar's surface, so it is redrawn.
        const bool lettersMoved =
            std::any_of(letterScales.begin(), letterScales.end(), [](float v) { return v != 1.0f; }) ||
            std::any_of(letterLifts.begin(), letterLifts.end(), [](float v) { return v != 0.0f; });
        std::fill(letterScales.begin(), letterScales.end(), 1.0f);
        std::fill(letterLifts.begin(), letterLifts.end(), 0.0f);
        for (AllAppsTileSlot& slot : tileSlots) {
            slot.scale = 1.0f;
            slot.offsetX = slot.offsetY = 0.0f;
        }
        if (dirty) {
            // The open folder was reset above: the visible list may point into it.
            visibleEntries.clear();
        }

        bool tintChanged = false;
        ApplyTintIfChanged(false, &tintChanged);
        PlaceVisuals();

        // Invalid visuals, a new size or a new tint force a full refresh, and a style switch also
        // clears surface keys so tiles repaint in the other style. With the same style, only
        // hidden-app changes or dirty state force one. Otherwise just the transforms move, and the
        // index bar is redrawn if letters had been magnified.
        const bool sameStyle = oldMacIcons == useMacIcons;
        auto clearKeys = [&] {
            for (AllAppsTileSlot& slot : tileSlots) slot.surfaceKey.clear();
        };
        bool full = false;
        if (!visualsValid || sizeChanged || tintChanged) {
            if (!sameStyle) clearKeys();
            full = true;
        } else if (sameStyle) {
            full = hiddenChanged || dirty;
        } else {
            clearKeys();
            full = true;
        }
        if (full) {
            FullRefresh();
            // Recorded only after a full build, for the next sizeChanged test.
            builtWidth = panelWidth;
            builtHeight = panelHeight;
        } else {
            UpdateTileTransforms();
            if (lettersMoved) RedrawIndexBar();
        }

        RedrawHover();
        visible = true;
        shownAt = tickCount();
        // The window is made topmost without activation; activation comes later through
        // WM_ALLAPPS_ACTIVATE.
        SetWindowPos(Window(), HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOACTIVATE);
        ShowWindow(Window(), SW_SHOWNOACTIVATE);
        // Wine does not always keep what the prebuild presented while the
        // panel was hidden: the first frame after showing presents all of it.
        PresentWholeNextFrame();
        LogMessage(L"AllApps perf: opened in %llu ms (%llu apps)", static_cast<unsigned long long>(tickCount() - start),
                   static_cast<unsigned long long>(catalog.size()));
        opening.prepared = tickCount();
        // Posted after the commit the changes above asked for: it comes once the frame is out.
        PostMessageW(Window(), WM_ALLAPPS_ACTIVATE, 0, 0);
        // Polling starts only once the window is shown, and Hide kills this timer.
        if (catalogPollActive) SetTimer(Window(), kCatalogPollTimer, kCatalogPollMs, nullptr);
    } catch (...) {
        platform::LogCaughtException(L"AllAppsWindow::Toggle");
    }
}

// A second Hide does nothing. hiddenAt feeds Toggle's reopen guard. Timers are killed and capture
// released before the window is hidden.
void AllAppsWindow::Hide() {
    if (!visible) return;
    visible = false;
    hiddenAt = tickCount();
    LogMessage(L"AllApps: hidden");
    searchFocused = false;
    caretBlink.Stop();
    imeComposition.clear();
    searchHovered = searchClearHovered = restoreAllHovered = powerHovered = false;
    pointerInGrid = pointerOnIndexBar = false;
    ResetSpring(gridSpring);
    ResetSpring(indexSpring);
    tilesAnimating = indexAnimating = sliding = dragArmed = dragging = false;
    slideOffset = 0.0f;
    slideOpacity = 1.0f;
    wheelAccum = 0;
    if (Window()) {
        KillTimer(Window(), kCaretTimer);
        KillTimer(Window(), kCatalogPollTimer);
        if (GetCapture() == Window()) ReleaseCapture();
        ShowWindow(Window(), SW_HIDE);
    }
    // Only HResultError is caught here, since the window is already hidden and the close must
    // finish.
    try {
        if (tileContainer) {
            tileContainer.Offset({0.0f, 0.0f, 0.0f});
            tileContainer.Opacity(1.0f);
        }
        if (hoverView.sprite) hoverView.sprite.IsVisible(false);
    } catch (const comp::HResultError&) {
        // Closing goes on: the panel is hidden already.
        platform::LogCaughtException(L"AllAppsWindow::Hide");
    }
    // searchFocused is now false, so this hides the caret sprite.
    ShowCaret();
    // onClosed runs last, after all state has been reset.
    if (callbacks.onClosed) callbacks.onClosed();
}

// The visuals are released first and rebuilt only while shown; a hidden panel is rebuilt by the
// next open or prebuild. The tint is forced because it belonged to the lost visuals. Filtering and
// layout are not redone.
void AllAppsWindow::HandleDeviceLost() {
    try {
        ReleaseVisuals();
        if (!visible) return;
        ApplyTintIfChanged(true, nullptr);
        RedrawChrome();
        RedrawPageDots();
        RedrawIndexBar();
        RebuildPageVisuals();
        RedrawHover();
        visualsValid = true;
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::HandleDeviceLost failed: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

// Changes are detected before the fields are overwritten. A tint or style change clears
// visualsValid, so a hidden panel rebuilds on its next open or prebuild. While shown, the chrome,
// dots and bar are always redrawn, but the pages only on a style, tint or hidden-app change. On
// error, visualsValid returns to its value on entry.
void AllAppsWindow::ApplyTheme(const DockConfig& config, float scaleFactor) {
    const bool wasValid = visualsValid;
    try {
        const float transparency = std::clamp(config.allAppsTransparency, 0.0f, 1.0f);
        const float newScale = std::max(scaleFactor, 1.0f);
        const bool tintChanged = theme != config.theme || std::fabs(launcherTransparency - transparency) > 0.005f ||
                                 std::fabs(scale - newScale) > 0.01f;
        const bool hiddenChanged = SetHiddenApps(config.hiddenApps);
        const bool styleChanged = useMacIcons != config.useMacIcons;
        theme = config.theme;
        glassOpacity = config.glassOpacity;
        launcherTransparency = transparency;
        magnifyEnabled = config.magnifyEnabled;
        useMacIcons = config.useMacIcons;
        scale = newScale;
        if (tintChanged) {
            tintApplied = false;
            visualsValid = false;
        }
        if (styleChanged) {
            visualsValid = false;
            for (AllAppsTileSlot& slot : tileSlots) slot.surfaceKey.clear();
        }
        if (!visible) return;
        if (tintChanged || !tintApplied) ApplyTintIfChanged(true, nullptr);
        if (hiddenChanged) ApplyFilterAndLayout();
        RedrawChrome();
        RedrawPageDots();
        RedrawIndexBar();
        if (styleChanged || tintChanged || hiddenChanged) RebuildPageVisuals();
        visualsValid = true;
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::ApplyTheme failed: 0x%08X", static_cast<unsigned>(error.code()));
        visualsValid = wasValid;
    }
}

// The prebuild runs in two passes through kPrebuildRetryTimer. The first sizes, tints and places
// the visuals, paints the chrome, stores its time and returns. The second sees chromeMs set and
// does the rest. Because exchange empties the stored time, an early return restarts at the chrome
// unless the warming branch puts it back.
void AllAppsWindow::PrebuildHiddenVisuals() {
    // Set only while the chrome step has run and the rest is due.
    std::optional<uint64_t> chromeMs = std::exchange(prebuiltChromeMs, std::nullopt);
    if (visible || visualsValid || !Window() || !Target() || !TileSlotsBuilt()) return;
    // A prebuild waiting on the device's first drawing would hold up the
    // thread for nothing: it comes again once that is done.
    if (composition && composition->graphicsDevice && composition->graphicsDevice.Warming()) {
        prebuiltChromeMs = chromeMs;
        SetTimer(Window(), kPrebuildRetryTimer, 100, nullptr);
        return;
    }
    try {
        TryAdoptPendingCatalog();
        // With no catalog adopted, or an empty one, the prebuild is left to the open.
        if (!catalogReady || catalog.empty()) return;
        const uint64_t start = tickCount();
        MONITORINFO info;
        if (!MonitorInfoOf(monitor, info)) return;
        const RECT work = EffectiveWorkArea(info.rcWork, info.rcMonitor, hideTaskbar, scale);
        const PanelSize panel = PanelSizeFor(work.right - work.left, work.bottom - work.top, scale, dockReserve);
        panelWidth = panel.width;
        panelHeight = panel.height;
        const RECT rect = AllAppsWindowRect(work, info.rcMonitor, panel, scale, dockReserve);
        ApplyTintIfChanged(false, nullptr);
        PlaceVisuals();
        // The chrome with its search field is the longest paint of a prebuild.
        // It goes first, alone; the rest follows once the thread's input,
        // paints and timers have had their turn, so the dock and the bar that
        // share this thread wait for one part at a time.
        if (!chromeMs) {
            ApplyFilterAndLayout();
            RedrawChrome();
            chromeMs = tickCount() - start;
            // If the timer cannot be set, the rest runs in this same pass.
            if (SetTimer(Window(), kPrebuildRetryTimer, USER_TIMER_MINIMUM, nullptr)) {
                prebuiltChromeMs = chromeMs;
                return;
            }
        }
        RefreshAll();
        builtWidth = panelWidth;
        builtHeight = panelHeight;
        visualsValid = true;
        // The window is moved to its final rect but kept hidden.
        SetWindowPos(Window(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER);
        // The logged total is the chrome pass plus this pass.
        LogMessage(L"AllApps prewarm: visuals prebuilt in %llu ms (%llu apps; the chrome first, %llu ms)",
                   static_cast<unsigned long long>(*chromeMs + (tickCount() - start)),
                   static_cast<unsigned long long>(catalog.size()), static_cast<unsigned long long>(*chromeMs));
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::PrebuildHiddenVisuals winrt error: 0x%08X", static_cast<unsigned>(error.code()));
        // Any failure marks the visuals invalid, so the next open does a full refresh.
        visualsValid = false;
    } catch (...) {
        platform::LogCaughtException(L"AllAppsWindow::PrebuildHiddenVisuals");
        visualsValid = false;
    }
}

// Only an opening that reached its end is reported, and clearing afterwards reports it at most
// once. For queued 40, began 1000, prepared 1150 and now 1230: total 270, preparing 150, and 80
// until the frame was out.
void AllAppsOpening::LogIfSlow(uint64_t now, double composeMs, double presentMs) {
    if (prepared == 0) return;
    const uint64_t total = queuedMs + (now - began);
    if (total > kSlowOpeningMs) {
        LogMessage(
            L"AllApps: opening took %llu ms to its first frame: %llu ms in the queue before it began, %llu ms "
            L"preparing the panel, %llu ms until the frame was out (composing %.1f ms, presenting %.1f ms)",
            static_cast<unsigned long long>(total), static_cast<unsigned long long>(queuedMs),
            static_cast<unsigned long long>(prepared - began), static_cast<unsigned long long>(now - prepared),
            composeMs, presentMs);
    }
    *this = {};
}
