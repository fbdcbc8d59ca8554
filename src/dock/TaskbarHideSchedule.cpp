/*
 * Schedules hiding the system taskbar through hider, using timers on timerWindow. The hide timer
 * polls for Shell_TrayWnd, then starts the early watchdog and polls every kWatchdogPollMs while it
 * is starting; the hide happens only once no watchdog is still starting. armed_ records whether a
 * hide timer is pending.
 */
#include "dock/TaskbarHideSchedule.h"

#include "app/StartupLog.h"
#include "platform/SystemTaskbar.h"

namespace {

// The shell's taskbar may come late after a log-on: the timer looks for it
// this many times, kTaskbarPollMs apart, before it hides without it.
constexpr int32_t kTaskbarPolls = 40;
constexpr UINT kTaskbarPollMs = 250;
constexpr UINT kWatchdogDelayMs = 500;

}  // namespace

void TaskbarHideSchedule::Start(HINSTANCE instance, HMONITOR monitor, HWND zOrderAnchor) {
    hider.instance = instance;
    if (!hider.edgeGuard && instance) hider.edgeGuard = CreateEdgeGuardWindow(instance);
    hider.monitor = monitor;
    hider.UpdateEdgeGuard();
    hider.zOrderAnchor = zOrderAnchor;
    hider.UpdateEdgeGuard();
}

void TaskbarHideSchedule::HideWhenWatched() {
    // With no timer window, the hide runs at once even while a watchdog is still starting.
    if (timerWindow && hider.WatchdogStarting()) {
        Arm(kWatchdogPollMs);
        return;
    }
    hider.Hide(false);
}

void TaskbarHideSchedule::Arm(UINT delayMs) {
    if (!timerWindow) return;
    SetTimer(timerWindow, hideTimer, delayMs, nullptr);
    armed_ = true;
}

void TaskbarHideSchedule::Disarm() {
    if (timerWindow) KillTimer(timerWindow, hideTimer);
    armed_ = false;
}

void TaskbarHideSchedule::GiveBack() {
    Disarm();
    if (hider.HasAnythingToRestore()) hider.Restore();
}

void TaskbarHideSchedule::OnHideTimer(bool settingOn) {
    Disarm();
    if (!settingOn) return;
    if (!FindWindowW(L"Shell_TrayWnd", nullptr)) {
        ++waitCount_;
        // 40 polls spaced 250 ms apart give the taskbar about 10 seconds to appear; after that,
        // the hide goes ahead without it.
        if (waitCount_ < kTaskbarPolls) {
            Arm(kTaskbarPollMs);
            return;
        }
    }
    hider.StartWatchdogEarly();
    // If the watchdog started just now is still coming up, the hide is retried 20 ms later rather
    // than waited for.
    if (hider.WatchdogStarting()) {
        Arm(kWatchdogPollMs);
        return;
    }
    hider.Hide(true);
    StartupLog::Mark(L"taskbar hidden");
    SetTimer(timerWindow, watchdogTimer, kWatchdogDelayMs, nullptr);
}

void TaskbarHideSchedule::OnTaskbarCreated() {
    // A restarted shell brings new taskbar windows, so auto-hide is applied again, they are
    // hidden, and a watchdog holding a stale state is replaced.
    if (hider.IsHiding()) {
        SetSystemTaskbarAutoHide(true, hider.savedState, hider.stateSaved);
        ShowSystemTaskbars(false, hider.hiddenBeforeHide);
        hider.RenewStaleWatchdog();
    }
    hider.UpdateEdgeGuard();
}
