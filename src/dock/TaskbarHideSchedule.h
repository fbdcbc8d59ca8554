#pragma once
// When the dock hides the system taskbar: at once, or by the hide timer once
// the taskbar exists and a watchdog watches. The hide never goes without a
// watchdog, and the dock never waits for one still starting: it would freeze
// for as long as that copy of the program takes to come up.

#include <windows.h>

#include <cstdint>

#include "dock/TaskbarHider.h"

class TaskbarHideSchedule {
public:
    // While the watchdog is still starting the timer looks again every kWatchdogPollMs.
    static constexpr UINT kWatchdogPollMs = 20;

    TaskbarHider hider;
    // The timers' window and their ids; no window, no timer.
    HWND timerWindow = nullptr;
    UINT_PTR hideTimer = 0;
    UINT_PTR watchdogTimer = 0;

    // The edge guard and the hider's place on the dock's monitor, under the anchor.
    void Start(HINSTANCE instance, HMONITOR monitor, HWND zOrderAnchor);
    // Hides now, or with the hide timer once a watchdog still starting watches.
    void HideWhenWatched();
    // The hide timer, with what it says: a hide is on its way.
    void Arm(UINT delayMs);
    void Disarm();
    bool Armed() const { return armed_; }
    // The hide timer went off: hides unless the setting went off meanwhile.
    void OnHideTimer(bool settingOn);
    // The run ends: what it hid comes back, and a run that never hid the
    // taskbar leaves it as it found it, shown or hidden.
    void GiveBack();
    // The shell started again: a hidden taskbar stays hidden.
    void OnTaskbarCreated();

private:
    int32_t waitCount_ = 0;
    bool armed_ = false;
};
