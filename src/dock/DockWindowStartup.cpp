// The start-up: from the configuration file to the first frame on screen and
// what follows it. Each milestone is written once what it names is done.
#include <ole2.h>

#include <algorithm>
#include <exception>
#include <system_error>

#include "app/Prefetch.h"
#include "platform/ExceptionGuard.h"
#include "app/StartupLog.h"
#include "dock/DockWindow.h"
#include "platform/InstanceNames.h"
#include "dock/TextWarmUp.h"
#include "platform/DetachedThread.h"
#include "platform/Log.h"
#include "render/GraphicsDeviceStart.h"
#include "render/WallpaperLumaCache.h"
#include "render/WallpaperLuminanceWorker.h"
#include "config/PathText.h"

namespace {

constexpr float kDockBlur = 4.5f;
// A start that has not had its device this long after it began will not get
// one: it says so and ends, so the watchdog's promise is kept at once.
constexpr ULONGLONG kStartGiveUpMs = 15000;

// Where the start is, between the windows and the device: a start that stalls
// there names the step it stalled in.
void LogStartStep(const wchar_t* step) { LogMessage(L"Start-up step: %s", step); }

void QueuePrefetch() {
    // The files the first frames read come into the file cache meanwhile. A
    // thread that cannot start only costs that head start.
    try {
        platform::StartDetachedThread(&PrefetchStartupFiles);
    } catch (const std::system_error&) {
        platform::LogCaughtException(L"DockWindow::QueuePrefetch");
    }
}

}  // namespace

bool DockWindow::Initialize(HINSTANCE moduleInstance, bool keepTaskbar) {
    // No step's exception leaves here: a throwing step fails the start like a
    // failing one, and the destructor then undoes what the earlier steps began.
    try {
        return RunStartup(moduleInstance, keepTaskbar);
    } catch (...) {
        platform::LogCaughtException(L"DockWindow::Initialize");
    }
    return false;
}

bool DockWindow::RunStartup(HINSTANCE moduleInstance, bool keepTaskbar) {
    const ULONGLONG startedAt = GetTickCount64();
    StartupLog::OpenOnce();
    instance = moduleInstance;

    QueuePrefetch();
    StartupLog::Mark(L"prefetch queued");
    // The device takes longest and needs nothing from this thread: it is made
    // on a worker while the configuration, the factories, the windows, the
    // caches and the backdrop come up here.
    if (createD3DDevice) graphics.createD3DDevice = createD3DDevice;
    GraphicsDeviceStart deviceStart(graphics);

    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    liveConfig.Load(configPathSource ? configPathSource() : GetConfigPath(), keepTaskbar,
                    (static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    StartupLog::Mark(L"config loaded");

    model.LoadFromConfig(Config());

    if (!CreateGraphicsFactories(graphics, factoryCalls)) return false;
    if (!CreateWindows()) return false;
    LogStartStep(L"windows made");
    const float cachedLuma = LoadWallpaperLumaCache();
    LogStartStep(L"luminance cache read");
    PrepareGlassBackdrop();
    LogStartStep(L"glass backdrop queued");

    // What needs no device is wired meanwhile too. Its milestones keep their
    // order below, each written once what it names is done.
    StartWindowTracking();
    LogStartStep(L"window tracking started");
    RegisterDropTarget();
    LogStartStep(L"drop target registered");
    RegisterHotkeysAndTimers();
    LogStartStep(L"hotkeys and timers set");
    StartIconLoader();
    SetWallpaperLuminance(cachedLuma);
    LogStartStep(L"icon loader started");

    if (!WaitForDevice(deviceStart, startedAt)) return false;
    LogStartStep(L"Direct2D device made");
    // Not beside the device's making: a start presenting its window buffer
    // while the worker made the device stalled there for good, one in some
    // hundred. A failure here only leaves the buffer to the first frame.
    composition.PrepareWindow(visualWindow);
    LogStartStep(L"window buffer prepared");
    if (!composition.Initialize(visualWindow, graphics)) return false;
    StartupLog::Mark(L"d3d/dcomp ready");
    StartupLog::Mark(L"icon loader + luma cache");

    if (!BuildGlassAndLayers()) return false;
    StartupLog::Mark(L"glass + layers ready");

    icons.CreateSharedSurfaces(scale);
    StartupLog::Mark(L"shared surfaces ready");

    StartupLog::Mark(L"taskbar manager ready");

    RebuildVisuals();
    StartupLog::Mark(L"pinned dock icons ready");

    // The top bar's window comes later, from WM_DOCK_CREATE_TOP_BAR.
    InitializeTopBar();
    StartupLog::Mark(L"top bar init deferred");

    // The launcher is wired here; its window and prewarm worker start after the
    // first frame (StartAfterFirstFrame), off the path to it.
    WireAllApps();
    StartupLog::Mark(L"all apps + drop target ready");

    ApplyLayout();
    StartupLog::Mark(L"layout + cached icons");
    icons.LogMissingAtFirstFrame();

    ShowFirstFrame();
    StartupLog::Mark(L"first frame shown");
    StartAfterFirstFrame(cachedLuma);
    return true;
}

bool DockWindow::WaitForDevice(GraphicsDeviceStart& deviceStart, ULONGLONG startedAt) {
    LogStartStep(L"waiting for the Direct3D device from its worker");
    closeWatch.TakeDuringStart();
    closeWatch.waitingForDevice = true;
    const GraphicsDeviceStart::Outcome outcome =
        deviceStart.Wait(startedAt + kStartGiveUpMs, [this] { closeWatch.TakeDuringStart(); });
    closeWatch.waitingForDevice = false;
    closeWatch.TakeDuringStart();
    if (outcome == GraphicsDeviceStart::Outcome::GaveUp) {
        LogMessage(L"Start-up gave up after %llu ms: still waiting for the Direct3D device from its worker",
                   static_cast<unsigned long long>(GetTickCount64() - startedAt));
        return false;
    }
    if (closeWatch.closedDuringStart) {
        LogMessage(L"Start-up ended: a close came while it waited for the device");
        return false;
    }
    return outcome == GraphicsDeviceStart::Outcome::Created;
}

void DockWindow::PrepareGlassBackdrop() {
    // The glass's backdrop band is filtered on workers meanwhile, too, unless
    // the band of an earlier start still holds for the wallpaper.
    composition.compositor = comp::Compositor();
    composition.compositor.Backdrop().KeepBandsIn(GetCacheDirectory());
    RECT band = {};
    GetWindowRect(visualWindow, &band);
    GlassLayer::PrepareBackdrop(composition.compositor.Backdrop(), kDockBlur, GlassStyle::Dock, band.top, band.bottom);
}

void DockWindow::StartWindowTracking() {
    runningWindows.tracker.Start(visualWindow, inputWindow);
    taskbar.timerWindow = inputWindow;
    taskbar.hideTimer = kTaskbarHideTimer;
    taskbar.watchdogTimer = kWatchdogTimer;
    taskbar.Start(instance, monitor, inputWindow);
}

void DockWindow::RegisterDropTarget() {
    vantreel::DockDropTarget::Callbacks dropCallbacks;
    dropCallbacks.onDragOver = [this](POINT screen) { DragFilesOver(screen); };
    dropCallbacks.onDragLeave = [this] { DragFilesLeave(); };
    dropCallbacks.onDrop = [this](const std::vector<std::wstring>& paths, POINT screen) {
        PinDroppedFiles(paths, screen);
    };
    dropTarget = new vantreel::DockDropTarget(std::move(dropCallbacks));
    HRESULT registered = RegisterDragDrop(inputWindow, dropTarget);
    if (FAILED(registered)) {
        // The dock runs on; it just takes no dropped files.
        LogMessage(L"RegisterDragDrop failed: 0x%08X", static_cast<unsigned>(registered));
        dropTarget->Release();
        dropTarget = nullptr;
    }
}

void DockWindow::RegisterHotkeysAndTimers() {
    shellHookMessage = RegisterWindowMessageW(L"SHELLHOOK");
    taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
    leaveTaskbarMessage = RegisterWindowMessageW(kLeaveTaskbarMessageName);
    RegisterHotKey(inputWindow, 1, MOD_CONTROL | MOD_ALT, 'T');
    RegisterHotKey(inputWindow, 2, MOD_CONTROL | MOD_ALT, VK_OEM_COMMA);
    RegisterHotKey(inputWindow, 3, MOD_ALT, VK_SPACE);
    UpdateFullscreenWatch();
    SetTimer(inputWindow, kDeviceCheckTimer, 2000, nullptr);
}

void DockWindow::StartIconLoader() {
    iconGraphics.dwrite = graphics.dwriteFactory.Get();
    iconGraphics.imaging = graphics.wicFactory.Get();
    iconLoader.graphics = &iconGraphics;
    iconLoader.host = &iconHost;
    iconLoader.SetNotifyTarget(inputWindow, WM_DOCK_ICONS_READY);
}

bool DockWindow::BuildGlassAndLayers() {
    try {
        glass.Initialize(composition, kDockBlur, GlassStyle::Dock);
        glass.UpdateTint(Config().theme, Config().glassOpacity, scale);
        const comp::Compositor& compositor = composition.compositor;
        icons.root = compositor.CreateContainerVisual();
        label.Build(compositor);
        composition.mainRoot.Children().InsertAtTop(glass.root);
        composition.mainRoot.Children().InsertAtTop(icons.root);
        composition.mainRoot.Children().InsertAtTop(label.root);
    } catch (const comp::HResultError& e) {
        LogMessage(L"DockWindow::Initialize winrt error: 0x%08X", static_cast<unsigned>(e.code()));
        return false;
    } catch (const std::exception& e) {
        LogMessage(L"DockWindow::Initialize std::exception: %S", e.what());
        return false;
    }
    return true;
}

void DockWindow::InitializeTopBar() {
    TopBarWindow::Callbacks barCallbacks;
    barCallbacks.onToggleAllApps = [this] { ToggleAllApps(); };
    barCallbacks.onOpenSettings = [this] { OpenSettings(); };
    barCallbacks.onToggleNativeTaskbar = [this] { ToggleNativeTaskbar(); };
    barCallbacks.onSetTheme = [this](GlassTheme theme) { liveConfig.SetTheme(theme); };
    barCallbacks.onQuit = [] {
        LogMessage(L"exit: top bar menu quit command");
        PostQuitMessage(0);
    };
    barCallbacks.onPopupClosed = [this] { ArmIdleTrimTimer(); };
    barCallbacks.onTrayCollapsedChanged = [this](bool collapsed) { liveConfig.SetTrayCollapsed(collapsed); };
    barCallbacks.onHiddenTrayAppsChanged = [this](const std::vector<std::wstring>& keys) {
        liveConfig.SetHiddenTrayApps(keys);
    };
    barCallbacks.onDoNotDisturbChanged = [this](bool on) { liveConfig.SetDoNotDisturb(on); };
    barCallbacks.onNotificationsCleared = [this](uint64_t watermark) { liveConfig.SetNotificationsCleared(watermark); };

    menu.Initialize(instance, graphics, composition);
    topBar.Initialize(instance, graphics, composition, menu, std::move(barCallbacks));
    if (Config().showTopBar) topBar.PrepareBackdrop(monitor, scale);
}

void DockWindow::WireAllApps() {
    allApps.instance = instance;
    allApps.device = &graphics;
    allApps.composition = &composition;
    allApps.iconLoader = &iconLoader;
    allApps.menus.menu = &menu;
    AllAppsWindow::Callbacks appsCallbacks;
    appsCallbacks.onPinToDock = [this](const InstalledApp& app) { PinInstalledApp(app); };
    appsCallbacks.onHideApp = [this](const InstalledApp& app) { liveConfig.HideApp(app); };
    appsCallbacks.onUnhideApp = [this](const InstalledApp& app) { liveConfig.UnhideApp(app); };
    appsCallbacks.onUnhideAll = [this] { liveConfig.UnhideAllApps(); };
    appsCallbacks.onRequestFrame = [this] { RequestFrame(); };
    appsCallbacks.onClosed = [this] {
        UpdateAutoHide();
        ArmIdleTrimTimer();
    };
    allApps.callbacks = std::move(appsCallbacks);
}

void DockWindow::ShowFirstFrame() {
    // The first frame is composed and handed to the window before it is
    // shown, so the window appears with its pixels.
    try {
        composition.compositor.Commit();
    } catch (const comp::HResultError& e) {
        LogMessage(L"DockWindow::Initialize winrt error: 0x%08X", static_cast<unsigned>(e.code()));
    } catch (const std::exception& e) {
        LogMessage(L"DockWindow::Initialize std::exception: %S", e.what());
    }
    ShowWindow(visualWindow, SW_SHOWNOACTIVATE);
    ShowWindow(inputWindow, SW_SHOWNOACTIVATE);
}

void DockWindow::StartAfterFirstFrame(float cachedLuma) {
    if (closeWatch.Asked()) {
        LogMessage(L"Start-up: a close is waiting; the rest of the start is left out");
        return;
    }
    // What the first frame does not show starts only now, so that none of it
    // takes a core from the device and the frame: the watchdog's copy of the
    // program (most of a second of another process's start), the icon workers
    // (an icon missing from the frame's caches starts them itself) and the
    // labels' font.
    if (Config().hideTaskbar) taskbar.hider.StartWatchdogEarly();
    iconLoader.StartWorkers();
    WarmLabelTextOnWorker(graphics.dwriteFactory);
    // Nothing up to the first frame draws with the device, and its first
    // drawing is slow: a worker draws first, and what needs the device before
    // it is done (the top bar's content) is painted when it says so. Started
    // beside the first frame, its shaders cost that frame some 20 ms.
    composition.graphicsDevice.WarmUp([window = inputWindow] { PostMessageW(window, WM_DOCK_DEVICE_READY, 0, 0); });

    // The window list is scanned once the bar stands (WM_DOCK_PLACE_TOP_BAR).
    PostMessageW(inputWindow, WM_DOCK_CREATE_TOP_BAR, 0, 0);
    if (Config().hideTaskbar) {
        taskbar.Arm(kFirstHideDelayMs);
    } else {
        LogMessage(L"System taskbar left as it is%s",
                   liveConfig.KeepsTaskbarForThisRun() ? L" for this run (--keep-taskbar)" : L"");
    }
    SetTimer(inputWindow, kAutoStartTimer, 8000, nullptr);
    SetTimer(inputWindow, kPriorityTimer, 5000, nullptr);

    if (cachedLuma < 0.0f) StartWallpaperLuminanceWorker(inputWindow);

    allApps.Initialize(monitor, Config(), scale,
                       LauncherReserveForDock(Config().iconSize, static_cast<float>(Config().bottomMargin)));
    ArmIdleTrimTimer();
}
