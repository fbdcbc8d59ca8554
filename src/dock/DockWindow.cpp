#include "dock/DockWindow.h"

#include <ole2.h>

#include <algorithm>
#include <optional>
#include <cmath>

#include "app/StartupLog.h"
#include "platform/Log.h"
#include "config/ConfigFile.h"
#include "config/PathText.h"
#include "platform/InstanceNames.h"
#include "dock/ForegroundWindow.h"
#include "dock/PinnedAppFrom.h"
#include "system/KeepAwake.h"

namespace {

constexpr wchar_t kVisualClass[] = L"VantreelVisualWindow";
constexpr int kAppIconResource = 101;
// The input window stays all but transparent: it must receive the pointer
// without covering the dock's pixels where the system gives it a surface.
constexpr BYTE kInputWindowAlpha = 1;

// The band window only shows: the input window takes every message.
LRESULT CALLBACK VisualWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

DockWindow::~DockWindow() {
    Shutdown();
    label.Clear();
    bounces.clear();
    icons.Clear();
}

bool DockWindow::CreateWindows() {
    WNDCLASSEXW visualClass = {};
    visualClass.cbSize = sizeof(visualClass);
    visualClass.lpfnWndProc = &VisualWndProc;
    visualClass.hInstance = instance;
    visualClass.lpszClassName = kVisualClass;
    platform::RegisterWindowClass(visualClass);

    WNDCLASSEXW inputClass = {};
    inputClass.cbSize = sizeof(inputClass);
    inputClass.lpfnWndProc = &platform::WindowProcedure<kInputWindowBinding>;
    inputClass.hInstance = instance;
    inputClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    inputClass.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kAppIconResource), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    inputClass.hIconSm =
        static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kAppIconResource), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    inputClass.lpszClassName = kDockInputWindowClass;
    platform::RegisterWindowClass(inputClass);

    monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    UpdateMonitorMetrics();

    // Both windows are layered windows whose pixels our compositor presents with
    // UpdateLayeredWindow, so they keep their redirection surface:
    // WS_EX_NOREDIRECTIONBITMAP is only for content the system compositor supplies.
    visualWindow = CreateWindowExW(
        WS_EX_TOPMOST | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_LAYERED | WS_EX_NOACTIVATE, kVisualClass,
        L"VantreelVisual", WS_POPUP, originX, originY, static_cast<int>(std::lround(scale * screenWidth)),
        static_cast<int>(std::lround(scale * bandHeight)), nullptr, nullptr, instance, this);
    if (!visualWindow) return false;

    HWND created =
        CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED, kDockInputWindowClass,
                        L"Vantreel", WS_POPUP, originX, originY, 200, 64, nullptr, nullptr, instance, this);
    if (!created) return false;
    inputWindow = created;
    closeWatch.window = inputWindow;
    SetLayeredWindowAttributes(inputWindow, 0, kInputWindowAlpha, LWA_ALPHA);
    return true;
}

void DockWindow::ArmIdleTrimTimer() {
    if (!inputWindow || shutDown) return;
    SetTimer(inputWindow, kIdleTrimTimer, 3000, nullptr);
    SetTimer(inputWindow, kLabelWarmTimer, 300, nullptr);
    warmingLabels = true;
}

void DockWindow::RequestFrame() {
    dirty = true;
    if (inputWindow) KillTimer(inputWindow, kIdleTrimTimer);
}

void DockWindow::StartBounce(int64_t itemId) {
    bounces[static_cast<uint64_t>(itemId)] = LaunchBounce::Launch();
    RequestFrame();
}

void DockWindow::FollowConfigChanges(const DockConfigChanges& changes) {
    const DockConfig& config = Config();
    if (changes.glass) {
        glass.UpdateTint(config.theme, config.glassOpacity, scale);
        label.text.clear();
    }
    if (changes.iconStyle) {
        iconLoader.ClearMemoryCaches();
        icons.EmptyKeys();
    }
    if (changes.glass || changes.iconStyle || changes.transparency) allApps.ApplyTheme(config, scale);
    if (changes.glass || changes.topBar) {
        topBar.Apply(monitor, config, scale);
    } else if (changes.topBarState) {
        topBar.FollowConfig();
    }
    if (changes.taskbar) {
        if (config.hideTaskbar) {
            taskbar.HideWhenWatched();
        } else {
            // A first hide still waiting would undo the restore.
            taskbar.Disarm();
            taskbar.hider.Restore();
        }
    }
    fullscreenOverlap = config.hideDockOnFullscreen && IsForegroundMaximized(monitor);
    if (inputWindow) {
        if (config.hideDockOnFullscreen) {
            SetTimer(inputWindow, kFullscreenTimer, 350, nullptr);
        } else {
            KillTimer(inputWindow, kFullscreenTimer);
            revealed = false;
        }
    }
    UpdateAutoHide();
    // The next frame rebuilds the icons once, however many steps of a slider
    // came in before it: the file must not wait for the dock's pictures.
    icons.rebuildPending = true;
    RequestFrame();
}

void DockWindow::WireLiveConfig() {
    liveConfig.callbacks.pinnedApps = [this] { return model.GetPinnedApps(); };
    liveConfig.callbacks.onApplied = [this](const DockConfigChanges& changes) { FollowConfigChanges(changes); };
    liveConfig.callbacks.onFileTaken = [this](const DockConfig& file) { model.LoadFromConfig(file); };
    liveConfig.callbacks.onFileApplied = [this] { RefreshWindowList(); };
    liveConfig.callbacks.onSaved = [this](bool saved) {
        ConfigStore& store = liveConfig.Store();
        // An open settings window shows every change of the live configuration.
        settings.OwnerConfigChanged();
        settings.ShowSaveResult(saved, store.Refusal());
        // A window already open says now what became of the file; a closed one
        // says it when it opens.
        if (settings.Window()) {
            if (std::wstring notice = store.TakeNotice(); !notice.empty()) settings.ShowSaveNotice(std::move(notice));
        }
        // Another program may hold the file for a while: the change must still
        // reach it, so the save is tried again until it goes through.
        if (inputWindow && !shutDown) {
            if (saved) {
                KillTimer(inputWindow, kConfigSaveTimer);
            } else {
                SetTimer(inputWindow, kConfigSaveTimer, store.RetryDelayMs(), nullptr);
            }
        }
    };
}

void DockWindow::PinInstalledApp(const InstalledApp& app) {
    if (!model.PinApp(PinnedAppFromInstalledApp(app), model.PinnedRunEnd())) return;
    liveConfig.SavePinned();
    RebuildVisuals();
    RequestFrame();
}

void DockWindow::OpenSettings() {
    SettingsWindow::Callbacks callbacks;
    callbacks.onChangeConfig = [this](const SettingsWindow::Callbacks::Edit& edit) { liveConfig.ChangeConfig(edit); };
    callbacks.onToggleNativeTaskbar = [this] { ToggleNativeTaskbar(); };
    callbacks.onRestoreDefaults = [this] { RestoreDefaults(); };
    // The window paints on the shared device, which the start-up's warm-up
    // may still be drawing with on its worker.
    if (composition.graphicsDevice) composition.graphicsDevice.FinishWarmUp();
    settings.Open(instance, &graphics, Config(), std::move(callbacks));
    if (std::wstring notice = liveConfig.Store().TakeNotice(); !notice.empty())
        settings.ShowSaveNotice(std::move(notice));
}

void DockWindow::RestoreDefaults() {
    liveConfig.RestoreDefaults();
    model.LoadFromConfig(Config());
    RebuildVisuals();
    RequestFrame();
    RefreshWindowList();
}

void DockWindow::ToggleAllApps() {
    allApps.Toggle(monitor, Config(), scale,
                   LauncherReserveForDock(Config().iconSize, static_cast<float>(Config().bottomMargin)));
    UpdateAutoHide();
    RequestFrame();
}

void DockWindow::ToggleNativeTaskbar() {
    // A hide still waiting for its watchdog counts as hidden: pressed again,
    // the toggle gives the taskbar back instead of asking for it once more.
    if (taskbar.hider.IsHiding() || taskbar.Armed()) {
        taskbar.Disarm();
        taskbar.hider.Restore();
        liveConfig.SetHideTaskbar(false);
    } else {
        taskbar.HideWhenWatched();
        liveConfig.SetHideTaskbar(true);
    }
}

void DockWindow::LeaveTaskbarForThisRun() {
    // Asked from the command line: the taskbar back now, as --keep-taskbar
    // would have left it, with the user's setting untouched in the file.
    taskbar.Disarm();
    liveConfig.KeepTaskbarForThisRun();
    taskbar.hider.Restore();
    settings.OwnerConfigChanged();
    LogMessage(L"System taskbar left to the user for this run, as asked by --restore-taskbar");
}

void DockWindow::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    liveConfig.SaveRefusedChangesOnClose();
    // A close during the start may come while the device's first drawing runs
    // on its worker; the process must not end with that worker inside Direct2D.
    if (composition.graphicsDevice) composition.graphicsDevice.StopWarmUp();
    ReleaseKeepAwake();
    allApps.Shutdown();
    iconLoader.Stop();
    iconLoader.SaveRecentList();
    topBar.Shutdown();
    settings.Close();
    if (inputWindow) {
        for (UINT_PTR id = 1; id <= 9; ++id) KillTimer(inputWindow, id);
        KillTimer(inputWindow, kConfigSaveTimer);
        for (int id = 1; id <= 3; ++id) UnregisterHotKey(inputWindow, id);
        RevokeDragDrop(inputWindow);
    }
    if (dropTarget) {
        dropTarget->Release();  // frees itself once OLE has let go too
        dropTarget = nullptr;
    }
    runningWindows.tracker.Stop();
    taskbar.GiveBack();
    StartupLog::Close();
    if (inputWindow) {
        HWND window = inputWindow;
        inputWindow = nullptr;
        closeWatch.window = nullptr;
        DestroyWindow(window);
    }
    if (visualWindow) {
        HWND window = visualWindow;
        visualWindow = nullptr;
        DestroyWindow(window);
    }
}
