#pragma once
// The dock's side of the running windows: the tracker that hears of them, and
// the running applications read into the dock's items, said in the log when
// the dock's row changed.

#include <windows.h>

#include "dock/DockModel.h"
#include "dock/WindowTracker.h"

class RunningWindowSync {
public:
    WindowTracker tracker;

    // Reads the running applications into the model; true when its items changed.
    bool SyncInto(DockModel& model);
};
