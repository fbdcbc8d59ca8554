// What reaches the dock as messages at its input window: the shell, session,
// setting and display changes, timers, hotkeys and the private messages of the
// start-up and of the worker threads.
#include "dock/DockWindow.h"

#include <dxgi1_3.h>

#include <algorithm>
#include <exception>

#include "platform/Log.h"
#include "app/StartupLog.h"
#include "app/StartupTask.h"
#include "apps/BuiltinIcons.h"
#include "dock/DockWindowFrameDump.h"
#include "dock/ForegroundWindow.h"
#include "dock/RunningApps.h"
#include "render/WallpaperLuminance.h"
#include "render/WallpaperLuminanceWorker.h"
#include "render/raster/Parallel.h"
#include "render/raster/PixelCount.h"
#include "config/PathText.h"

namespace {

// What only drawing needs goes back to the system while the dock rests.
void TrimIdleMemory(CompositionHost& composition, GraphicsDevice& graphics, IconLoader& icons,
                    const std::wstring& frameDumpPath) {
    if (!frameDumpPath.empty() && composition.mainTarget) {
        composition.compositor.Commit();
        WriteFrameDump(frameDumpPath, composition.mainTarget.PresentedPixels());
    }
    if (composition.compositor) composition.compositor.ReleaseScratch();
    // The blur's helper threads sit idle until the next backdrop is made.
    raster::ReleaseHelpers();
    // So do the icon workers until the next icon nobody has kept.
    icons.ReleaseIdleWorkers();
    // Drawing bitmaps are only the means of drawing: the surfaces keep their pixels.
    if (composition.graphicsDevice) composition.graphicsDevice.ReleaseDrawBitmaps();
    composition.paintedPixels.ReleaseUnheld();
    // The device is not trimmed under the feet of its first drawing.
    if (graphics.device && !(composition.graphicsDevice && composition.graphicsDevice.Warming())) {
        Microsoft::WRL::ComPtr<IDXGIDevice3> dxgi;
        if (SUCCEEDED(graphics.device.As(&dxgi))) dxgi->Trim();
    }
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
    LogMessage(L"Dock: idle trim");
}

}  // namespace

// Only the window the dock holds as its input window speaks for it; a failed
// message is answered with 0.
const platform::WindowBinding<DockWindow> DockWindow::kInputWindowBinding{
    L"DockWindow::HandleInputMessage", &DockWindow::inputWindow,
    platform::MessageHandler<&DockWindow::HandleInputMessage>,
    [](DockWindow&, HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, true};

LRESULT DockWindow::HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (shellHookMessage != 0 && message == shellHookMessage) {
        SetTimer(inputWindow, kRefreshTimer, 60, nullptr);
        return 0;
    }
    if (taskbarCreatedMessage != 0 && message == taskbarCreatedMessage) {
        taskbar.OnTaskbarCreated();
        return 0;
    }
    if (leaveTaskbarMessage != 0 && message == leaveTaskbarMessage) {
        LeaveTaskbarForThisRun();
        return 1;
    }
    if (closeWatch.waitingForDevice) return DefWindowProcW(inputWindow, message, wParam, lParam);
    // The rest of the start would start the bar and its workers, or repaint
    // it, for a program about to end.
    const bool restOfStart = message == WM_DOCK_CREATE_TOP_BAR || message == WM_DOCK_PLACE_TOP_BAR ||
                             message == WM_DOCK_SCAN_WINDOWS || message == WM_DOCK_WALLPAPER_LUMA ||
                             message == WM_DOCK_DEVICE_READY;
    if (restOfStart && closeWatch.Asked()) return 0;
    switch (message) {
        case WM_CLOSE: {
            HWND active = GetActiveWindow();
            DWORD pid = 0;
            if (active) GetWindowThreadProcessId(active, &pid);
            LogMessage(L"exit: WM_CLOSE on input window (active=%p pid=%lu)", static_cast<void*>(active),
                       static_cast<unsigned long>(pid));
            closeWatch.closing = true;
            PostQuitMessage(0);
            return 0;
        }
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wParam) {
                topBar.popover.Hide();
                topBar.feed.center.HideCenter();
                topBar.feed.center.HideBanners();
                topBar.RemoveAppBar();
                taskbar.GiveBack();
            }
            return 0;
        case WM_SETTINGCHANGE:
            if (inputWindow) StartWallpaperLuminanceWorker(inputWindow);
            glass.UpdateTint(Config().theme, Config().glassOpacity, scale);
            topBar.Apply(monitor, Config(), scale);
            allApps.ApplyTheme(Config(), scale);
            settings.FollowSystemTheme();
            label.text.clear();
            RequestFrame();
            return 0;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_DISPLAYCHANGE:
        case WM_DPICHANGED:
            UpdateMonitorMetrics();
            iconLoader.ClearMemoryCaches();
            allApps.HandleDeviceLost();
            allApps.ApplyTheme(Config(), scale);
            icons.EmptyKeys();
            glass.UpdateTint(Config().theme, Config().glassOpacity, scale);
            topBar.Apply(monitor, Config(), scale);
            label.text.clear();
            RebuildVisuals();
            RequestFrame();
            return 0;
        case WM_TIMER:
            HandleTimer(wParam);
            return 0;
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_MOUSELEAVE:
            HandlePointerMessage(message, lParam);
            return 0;
        case WM_HOTKEY:
            if (wParam == 1) ToggleNativeTaskbar();
            if (wParam == 2) OpenSettings();
            if (wParam == 3) ToggleAllApps();
            return 0;
        case WM_DOCK_WINDOWS_CHANGED:
            SetTimer(inputWindow, kRefreshTimer, 60, nullptr);
            return 0;
        case WM_DOCK_ICONS_READY: {
            iconLoader.TakeReadyNotice();
            allApps.OnIconsReady();
            // Only marked here: the frames look them up a share at a time, so
            // hundreds arriving at once never hold a close, a click or a key.
            if (icons.MarkArrived(model.items, IconPixelSize(), Config().useMacIcons)) RequestFrame();
            return 0;
        }
        case WM_DOCK_WALLPAPER_LUMA:
            SetWallpaperLuminance(static_cast<float>(wParam) / 1000.0f);
            if (Config().theme != 0) return 0;
            glass.UpdateTint(0, Config().glassOpacity, scale);
            topBar.Apply(monitor, Config(), scale);
            allApps.ApplyTheme(Config(), scale);
            settings.FollowSystemTheme();
            label.text.clear();
            RebuildVisuals();
            RequestFrame();
            return 0;
        case WM_DOCK_SCAN_WINDOWS:
            RefreshWindowList();
            StartupLog::Mark(L"window list scanned");
            return 0;
        case WM_DOCK_CREATE_TOP_BAR:
            // Making the bar's window and filling it are two stretches of the
            // thread, not one; its placing reads the system and lays it out.
            if (Config().showTopBar) topBar.CreateBarWindow();
            PostMessageW(inputWindow, WM_DOCK_PLACE_TOP_BAR, 0, 0);
            return 0;
        case WM_DOCK_PLACE_TOP_BAR:
            // The window list follows the bar, which shows the application in
            // front; posted first, it comes even when the bar's placing fails.
            PostMessageW(inputWindow, WM_DOCK_SCAN_WINDOWS, 0, 0);
            topBar.Apply(monitor, Config(), scale);
            StartupLog::Mark(L"top bar ready");
            // What the bar's first paint left behind goes once things rest.
            ArmIdleTrimTimer();
            return 0;
        case WM_DOCK_DEVICE_READY:
            topBar.Redraw();
            ArmIdleTrimTimer();
            return 0;
        case WM_DOCK_PIXEL_BYTES:
            return static_cast<LRESULT>(raster::PixelBytesHeld());
        default:
            break;
    }
    return DefWindowProcW(inputWindow, message, wParam, lParam);
}

void DockWindow::HandleTimer(UINT_PTR id) {
    if (closeWatch.closing) {
        KillTimer(inputWindow, id);
        return;
    }
    switch (id) {
        case kRefreshTimer:
            KillTimer(inputWindow, id);
            RefreshWindowList();
            break;
        case kIdleTrimTimer:
            KillTimer(inputWindow, id);
            if (!shutDown && !dirty && !AnythingMoving()) {
                // The panels and menus show the launcher's setting of the backdrop too.
                if (!composition.compositor.ShowsWindowsBesides({visualWindow, topBar.Window()}))
                    ReleaseLauncherBackdrop(&composition);
                TrimIdleMemory(composition, graphics, iconLoader, frameDumpPath);
            }
            break;
        case kConfigSaveTimer:
            KillTimer(inputWindow, id);
            liveConfig.SaveToFile();
            break;
        case kLabelWarmTimer:
            // One label per tick keeps the thread free for the pointer; none
            // while the device's first drawing is under way elsewhere or the
            // dock is drawing a frame, and then later rather than never.
            KillTimer(inputWindow, id);
            if ((composition.graphicsDevice && composition.graphicsDevice.Warming()) || dirty || AnythingMoving()) {
                SetTimer(inputWindow, kLabelWarmTimer, 300, nullptr);
                break;
            }
            // Then the settings window's pages, so its hotkey finds them painted.
            warmingLabels =
                (!shutDown && !dirty && !AnythingMoving() && label.WarmNext(model.items, scale, glass.dark)) ||
                settings.WarmNextPage(&graphics, &Config());
            if (warmingLabels) SetTimer(inputWindow, kLabelWarmTimer, 30, nullptr);
            break;
        case kRevealTimer: {
            KillTimer(inputWindow, id);
            POINT cursor;
            bool inside = GetCursorPos(&cursor) && PtInRect(&inputRect, cursor);
            if (!inside || !hovering) {
                revealed = false;
                UpdateAutoHide();
            }
            break;
        }
        case kFullscreenTimer: {
            taskbar.hider.HideShownTaskbars();
            bool fs = IsForegroundFullscreen(monitor);
            if (fs != taskbar.hider.fullscreenSuppressed) {
                taskbar.hider.fullscreenSuppressed = fs;
                taskbar.hider.UpdateEdgeGuard();
            }
            topBar.SetHiddenForFullscreen(fs);
            bool overlap = fs || IsForegroundMaximized(monitor);
            if (overlap != fullscreenOverlap) {
                fullscreenOverlap = overlap;
                UpdateAutoHide();
            }
            break;
        }
        case kDeviceCheckTimer:
            // The taskbar's own check, for when the full-screen poll is off.
            taskbar.hider.HideShownTaskbars();
            if (CheckDevice()) {
                RebuildVisuals();
                RequestFrame();
            }
            break;
        case kWatchdogTimer:
            KillTimer(inputWindow, id);
            taskbar.hider.StartWatchdog();
            break;
        case kAutoStartTimer:
            KillTimer(inputWindow, id);
            MigrateAutoStartOnWorker();
            break;
        case kPriorityTimer:
            KillTimer(inputWindow, id);
            SetPriorityClass(GetCurrentProcess(), ABOVE_NORMAL_PRIORITY_CLASS);
            break;
        case kTaskbarHideTimer:
            taskbar.OnHideTimer(Config().hideTaskbar);
            break;
        case kTestAllAppsTimer:
            KillTimer(inputWindow, id);
            ToggleAllApps();
            break;
        default:
            break;
    }
}

void DockWindow::RefreshWindowList() {
    if (runningWindows.SyncInto(model)) {
        RebuildVisuals();
        RequestFrame();
    }
    topBar.RefreshActiveApp();
    bool fs = IsForegroundFullscreen(monitor);
    if (fs != taskbar.hider.fullscreenSuppressed) {
        taskbar.hider.fullscreenSuppressed = fs;
        taskbar.hider.UpdateEdgeGuard();
    }
    topBar.SetHiddenForFullscreen(fs);
    fullscreenOverlap = fs || IsForegroundMaximized(monitor);
    UpdateAutoHide();
}
