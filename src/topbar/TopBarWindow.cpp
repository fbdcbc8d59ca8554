/*
 * Builds and places the bar's window and wires it to its popover, notification feed and system
 * calls. Initialize only wires things and reads a first status. Apply is where the window is made:
 * CreateBarWindow registers the class, creates the popup and starts the one-second timer.
 * UpdatePosition then fits the window to the monitor's top edge and registers or removes the shell
 * app bar. The dock's fullscreen poll and the shell's fullscreen report meet in
 * ApplyFullscreenHiding. Shutdown runs once and releases the app bar, timer, cached pieces and
 * window.
 */
#include "topbar/TopBarWindow.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/Log.h"
#include "config/PathText.h"
#include "platform/LingeringThreads.h"
#include "render/CompositionHost.h"
#include "render/GraphicsDevice.h"
#include "system/InputMethods.h"
#include "system/tray/TrayFileIcon.h"
#include "system/tray/TrayIconPixels.h"
#include "system/tray/TrayMonitor.h"
#include "topbar/TrayItemKeys.h"

namespace {

constexpr wchar_t kClassName[] = L"VantreelTopBarWindow";
constexpr UINT_PTR kStatusTimer = 1;
constexpr float kBarBlur = 4.5f;
// A little longer than the three seconds between status reads: the one thread
// they use stays, and one that a burst left beside it ends soon after.
constexpr DWORD kWorkerLingerMs = 4500;

}  // namespace

// Each member forwards to the real platform or library call. The worker starter captures one
// shared thread pool, so every copy of the calls uses the same lingering threads.
TopBarSystemCalls RealTopBarSystemCalls() {
    TopBarSystemCalls calls;
    calls.collectStatus = [](bool full, const vantreel::SystemStatusSnapshot* previous, HWND target) {
        return vantreel::CollectSystemStatus(full, previous, target);
    };
    calls.foregroundApp = [](const vantreel::ForegroundAppInfo* previous) {
        return vantreel::GetForegroundAppInfo(previous);
    };
    calls.inputIndicator = [](HWND target) { return vantreel::GetInputModeIndicator(target); };
    calls.trayIcons = [] { return GetTrayIconsSnapshot(); };
    calls.startTrayMonitor = [] { EnsureTrayMonitorStarted(); };
    calls.loadFileIcon = [](const std::wstring& path, IWICImagingFactory* factory, int edge) {
        return LoadFileIcon(path, factory, edge);
    };
    calls.makeTemplateIcon = [](const std::vector<uint8_t>& pixels, int edge, bool dark) {
        return MakeTemplateIcon(pixels, edge, dark);
    };
    calls.appBar = [](DWORD message, APPBARDATA& data) { return SHAppBarMessage(message, &data); };
    calls.clockTextAhead = [](int minutes) {
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        FILETIME file = {};
        if (!SystemTimeToFileTime(&now, &file)) return std::wstring();
        ULARGE_INTEGER ticks = {{file.dwLowDateTime, file.dwHighDateTime}};
        // For minutes = 1 this adds 60 × 10,000,000 = 600,000,000 steps of 100 ns, one minute
        // later; either conversion failing yields an empty text.
        ticks.QuadPart += static_cast<uint64_t>(minutes) * 60ull * 10'000'000ull;  // minutes in 100 ns steps
        file = {ticks.LowPart, ticks.HighPart};
        SYSTEMTIME later = {};
        return FileTimeToSystemTime(&file, &later) ? vantreel::FormatClockText(later) : std::wstring();
    };
    // The status read comes every third second: its thread waits for the next.
    auto workers = std::make_shared<platform::LingeringThreads>(kWorkerLingerMs);
    calls.startWorker = [workers](std::function<void()> body) { workers->Run(std::move(body)); };
    return calls;
}

// At scale 1.0 this gives 32 pixels and at 1.5 gives 48; at 0.5 the rounded 16 is raised to the
// minimum of 24.
int TopBarHeightPixels(float scale) { return std::max(24, static_cast<int>(std::round(32.0f * scale))); }

// Safe to reach after an explicit Shutdown, since Shutdown returns at once on a second call.
TopBarWindow::~TopBarWindow() { Shutdown(); }

void TopBarWindow::Initialize(HINSTANCE moduleInstance, GraphicsDevice& graphics, CompositionHost& composition,
                              MacMenuWindow& sharedMenu, Callbacks callbackSet) {
    instance = moduleInstance;
    device = &graphics;
    host = &composition;
    menu = &sharedMenu;
    callbacks = std::move(callbackSet);

    popover.instance = instance;
    popover.device = device;
    popover.host = host;
    TopBarPopover::Callbacks popoverCallbacks;
    // These lambdas capture `this`; the popover and the feed are members, so they cannot outlive
    // the bar they call back into.
    popoverCallbacks.onStatusChanged = [this] { OnPopoverStatusChanged(); };
    popoverCallbacks.onThemeChange = [this](GlassTheme theme) {
        if (callbacks.onSetTheme) callbacks.onSetTheme(theme);
    };
    popoverCallbacks.onToggleNativeTaskbar = [this] {
        if (callbacks.onToggleNativeTaskbar) callbacks.onToggleNativeTaskbar();
    };
    popoverCallbacks.onOpenNotificationCenter = [this] { ShowNotificationCenter(); };
    popoverCallbacks.onHiddenTrayAppToggled = [this](const std::wstring& key) { ToggleHiddenTrayKey(key); };
    popoverCallbacks.onHidden = [this] { OnPopoverHidden(); };
    popoverCallbacks.onSwitchKind = [this](PopoverKind kind) { OnPopoverSwitchKind(kind); };
    popover.callbacks = std::move(popoverCallbacks);

    NotificationFeed::Callbacks feedCallbacks;
    feedCallbacks.onChanged = [this] { Redraw(); };
    feedCallbacks.onCleared = [this](uint64_t watermark) {
        if (callbacks.onNotificationsCleared) callbacks.onNotificationsCleared(watermark);
    };
    feedCallbacks.onDoNotDisturbChanged = [this](bool on) {
        if (callbacks.onDoNotDisturbChanged) callbacks.onDoNotDisturbChanged(on);
    };
    feedCallbacks.onCenterHidden = [this] {
        // Only the notifications item loses its highlight, so an item whose popover opened
        // meanwhile stays highlighted.
        if (activeItemId == kTopBarNotifications) {
            activeItemId = 0;
            Redraw();
        }
        if (callbacks.onPopupClosed) callbacks.onPopupClosed();
    };
    feed.Initialize(instance, graphics, composition, std::move(feedCallbacks));

    // Until the first full collection the bar shows the snapshot's defaults
    // with a real clock and input indicator.
    foreground = system.foregroundApp(nullptr);
    status = system.collectStatus(false, &status, foreground.hwnd);
    // The full collection, with its slower reads, runs on the worker; until it answers, the quick
    // read above is what the bar shows.
    RefreshStatusAsync();
    system.startTrayMonitor();
}

// ---- popover callbacks ----

void TopBarWindow::OnPopoverStatusChanged() {
    // A slider drag calls this at every step: the status comes from the worker,
    // never from a collection here, which would wait on the radios each time.
    if (statusWorker.Busy()) {
        // A running worker may have read before this change; the flag records that one more
        // collection is wanted.
        statusWantedAgain = true;
    } else {
        RefreshStatusAsync();
    }
    // Read on the spot, since the popover may have changed the tray's hidden set.
    trayIcons = system.trayIcons();
    RebuildTrayItems();
    Layout();
    Redraw();
}

void TopBarWindow::OnPopoverHidden() {
    activeItemId = 0;
    Redraw();
    if (callbacks.onPopupClosed) callbacks.onPopupClosed();
}

void TopBarWindow::OnPopoverSwitchKind(PopoverKind kind) {
    // Indexed by PopoverKind's numeric value; index 0 and anything out of range map to id 0, which
    // matches no item.
    static constexpr int32_t kItemOfKind[] = {0,
                                              kTopBarSound,
                                              kTopBarNetwork,
                                              kTopBarBluetooth,
                                              kTopBarBattery,
                                              kTopBarControlCenter,
                                              kTopBarClock,
                                              kTopBarTrayOverflow};
    const int32_t k = static_cast<int32_t>(kind);
    const int32_t id = k >= 1 && k < static_cast<int32_t>(std::size(kItemOfKind)) ? kItemOfKind[k] : 0;
    // An id found among no items leaves the anchor 10 DIP from the bar's right end.
    float x = barWidthDip - 10.0f;
    for (const auto& item : items) {
        if (item.id == id) {
            x = item.right;
            break;
        }
    }
    activeItemId = id;
    Redraw();
    // From DIP to monitor pixels: x = 1200 at scale 1.5 lands 1800 pixels from the monitor's left
    // edge, and 36 DIP becomes 54 pixels below its top.
    POINT anchor = {monitorRect.left + static_cast<LONG>(std::round(x * scale)),
                    monitorRect.top + static_cast<LONG>(std::round(36.0f * scale))};
    popover.Show(kind, monitor, anchor, *config, scale);
}

// ---- window and placement ----

void TopBarWindow::Apply(HMONITOR monitorHandle, const DockConfig& configuration, float scaleFactor) {
    if (shutDown) return;
    monitor = monitorHandle;
    config = ConfigView(configuration);
    feed.config = config;
    // Scales below 1 count as 1, so 0.8 lays out like 1.0.
    scale = scaleFactor > 1.0f ? scaleFactor : 1.0f;
    showTopBar = config->showTopBar;
    reserveSpace = config->topBarReserveSpace;
    trayCollapsed = config->topBarTrayCollapsed;
    // A bar that was never shown is not created.
    if (!showTopBar && !(Window() && IsWindow(Window()))) return;

    CreateBarWindow();
    feed.FollowConfig();
    feed.RequestPoll(true, system.startWorker, Window(), WM_TOPBAR_NOTIFICATIONS_READY);
    foreground = system.foregroundApp(&foreground);
    status = system.collectStatus(false, &status, foreground.hwnd);
    RefreshStatusAsync();
    trayIcons = system.trayIcons();
    RebuildTrayItems();
    UpdatePosition();
    popover.UpdateConfig(*config, scale);
    feed.center.UpdateConfig(*config, scale);
}

void TopBarWindow::FollowConfig() {
    if (shutDown) return;
    feed.FollowConfig();
    // Only a change of the tray collapse needs a new layout here.
    if (trayCollapsed == config->topBarTrayCollapsed) return;
    trayCollapsed = config->topBarTrayCollapsed;
    if (!Window()) return;
    Layout();
    Redraw();
}

void TopBarWindow::PrepareBackdrop(HMONITOR monitorHandle, float scaleFactor) {
    if (!host) return;
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitorHandle, &info)) return;
    const int top = info.rcMonitor.top;
    // The band runs from the monitor's top down by the bar's height, with the same floor of 1 on
    // the scale as Apply uses.
    GlassLayer::PrepareBackdrop(host->compositor.Backdrop(), kBarBlur, GlassStyle::TopBar, top,
                                top + TopBarHeightPixels(scaleFactor > 1.0f ? scaleFactor : 1.0f));
}

void TopBarWindow::CreateBarWindow() {
    // A live window is kept; otherwise Destroy runs before a new one is created.
    if (Window() && IsWindow(Window())) return;
    Destroy();
    platform::RegisterWindowClass(instance, kClassName, &platform::WindowProcedure<kWindowBinding>);

    // Our compositor presents the bar with UpdateLayeredWindow, which needs the
    // window's own redirection surface: no WS_EX_NOREDIRECTIONBITMAP here.
    CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"VantreelTopBar", WS_POPUP, 0, 0,
                    1280, 32, nullptr, nullptr, instance, this);
    if (!Window() || !host) return;

    BuildTree(*host, kBarBlur, GlassStyle::TopBar);
    // The one-second tick of the status refresh; Shutdown kills it by the same id.
    SetTimer(Window(), kStatusTimer, 1000, nullptr);
}

void TopBarWindow::UpdatePosition() {
    if (!Window()) return;
    // Without a monitor the bar goes to the primary one.
    HMONITOR shownOn = monitor ? monitor : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(shownOn, &info)) return;
    monitorRect = info.rcMonitor;
    const int height = TopBarHeightPixels(scale);
    const int width = monitorRect.right - monitorRect.left;
    // A 2880-pixel-wide monitor at scale 1.5 gives a width of 1920 DIP.
    barWidthDip = static_cast<float>(width) / scale;

    if (!showTopBar) {
        popover.Hide();
        RemoveAppBar();
        ShowWindow(Window(), SW_HIDE);
        // An empty set releases the bar's pieces in the shared cache, and the clock pieces painted
        // ahead are dropped with them.
        if (host) host->paintedPixels.Hold(kBarPiecesOwner, {});
        clockAhead.clear();
        return;
    }
    if (reserveSpace) {
        if (!appBarRegistered) {
            APPBARDATA data = {};
            data.cbSize = sizeof(APPBARDATA);
            data.hWnd = Window();
            data.uCallbackMessage = WM_TOPBAR_APPBAR_NOTIFY;
            // Registration counts only when ABM_NEW returns nonzero; after a failure it is tried
            // again on the next placement.
            appBarRegistered = system.appBar(ABM_NEW, data) != 0;
        }
        if (appBarRegistered) {
            APPBARDATA data = {};
            data.cbSize = sizeof(APPBARDATA);
            data.hWnd = Window();
            data.uEdge = ABE_TOP;
            data.rc = {monitorRect.left, monitorRect.top, monitorRect.right, monitorRect.top + height};
            system.appBar(ABM_QUERYPOS, data);
            // The shell may shrink or move the proposed rect in ABM_QUERYPOS; top and bottom are
            // set back so exactly the bar's band is reserved.
            data.rc.top = monitorRect.top;
            data.rc.bottom = monitorRect.top + height;
            system.appBar(ABM_SETPOS, data);
        }
    } else {
        RemoveAppBar();
    }
    Glass().UpdateTint(config->theme, config->glassOpacity, scale);
    Glass().SetBounds(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
    Layout();
    RedrawSoon();
    // The bar stands at the monitor's top edge whatever the shell granted.
    SetWindowPos(Window(), HWND_TOPMOST, monitorRect.left, monitorRect.top, width, height,
                 SWP_NOACTIVATE | (hiddenForFullscreen ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
}

void TopBarWindow::RemoveAppBar() {
    if (!appBarRegistered || !Window()) return;
    APPBARDATA data = {};
    data.cbSize = sizeof(APPBARDATA);
    data.hWnd = Window();
    system.appBar(ABM_REMOVE, data);
    appBarRegistered = false;
    // No longer an app bar, the bar hears no more from the shell about full
    // screens: the poll alone decides from its next look.
    shellReportsFullscreen = false;
}

void TopBarWindow::SetHiddenForFullscreen(bool hidden) {
    pollFindsFullscreen = hidden;
    ApplyFullscreenHiding();
}

void TopBarWindow::SetShellFullscreen(bool fullscreen) {
    shellReportsFullscreen = fullscreen;
    ApplyFullscreenHiding();
}

void TopBarWindow::ApplyFullscreenHiding() {
    // The bar hides when either source says so; the poll saying no while the shell says yes still
    // hides it.
    const bool hidden = pollFindsFullscreen || shellReportsFullscreen;
    if (hidden == hiddenForFullscreen) return;
    hiddenForFullscreen = hidden;
    // The state is kept even without a window or while the bar is off, so UpdatePosition later
    // places the window hidden or shown by it.
    if (!Window() || !showTopBar) return;
    if (hidden) {
        popover.Hide();
        feed.center.HideCenter();
        feed.center.HideBanners();
        ShowWindow(Window(), SW_HIDE);
        return;
    }
    // Showing again puts the window back at the monitor's top band as topmost, without activating
    // it.
    SetWindowPos(Window(), HWND_TOPMOST, monitorRect.left, monitorRect.top, monitorRect.right - monitorRect.left,
                 TopBarHeightPixels(scale), SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void TopBarWindow::ShowNotificationCenter() {
    popover.Hide();
    // The center opens with what the store holds; a fresh read follows it in.
    feed.RequestPoll(true, system.startWorker, Window(), WM_TOPBAR_NOTIFICATIONS_READY);
    // Items are marked read before the center opens, so they show as read from its first frame.
    feed.store.MarkAllRead();
    activeItemId = kTopBarNotifications;
    Redraw();
    feed.center.ShowCenter(monitor, *config, scale, feed.store.items, config->doNotDisturb);
}

void TopBarWindow::ToggleHiddenTrayKey(const std::wstring& key) {
    // A copy: the bar changes its configuration only through the callback, and the rebuild below
    // sees the toggle only if the owner has applied it to the live configuration.
    std::vector<std::wstring> hidden = config->hiddenTrayApps;
    ::ToggleHiddenTrayKey(hidden, NormalizePathKey(key));
    if (callbacks.onHiddenTrayAppsChanged) callbacks.onHiddenTrayAppsChanged(hidden);
    RebuildTrayItems();
    Layout();
    Redraw();
}

void TopBarWindow::RecoverDevice() {
    clockAhead.clear();  // the lost device's pieces went with it
    if (!showTopBar || !Window() || !IsWindow(Window())) return;
    // The content is started over on the new device before the tint and picture are redone.
    Content().Reset();
    Glass().UpdateTint(config->theme, config->glassOpacity, scale);
    popover.UpdateConfig(*config, scale);
    feed.center.UpdateConfig(*config, scale);
    Redraw();
}

void TopBarWindow::Shutdown() {
    if (shutDown) return;
    // Set first, so any call made while shutting down, such as from a menu still running, returns
    // at once.
    shutDown = true;
    popover.Hide();
    feed.center.Shutdown();
    RemoveAppBar();
    if (Window()) {
        KillTimer(Window(), kStatusTimer);
        SetWindowLongPtrW(Window(), GWLP_USERDATA, 0);
    }
    if (host) host->paintedPixels.Hold(kBarPiecesOwner, {});
    Destroy();
}
