#pragma once
// A left press on a dock item, and the drag it may become.

#include <windows.h>

#include <cstdint>

#include "dock/DockModel.h"

struct DockPress {
    bool pressed = false;
    bool dragging = false;
    int32_t index = -1;
    // The pressed item is followed by id: a window-list refresh during a press
    // can insert or erase running items and shift every index.
    int64_t id = 0;
    POINT point = {0, 0};  // on the screen
    float dragOffsetY = 0.0f;
    bool unpinIntent = false;
    bool visualRaised = false;
    bool reordered = false;  // this drag has already moved the item

    void Begin(int32_t itemIndex, int64_t itemId);
    // Forgets the press and any drag it became.
    void Clear();
    // Where the pressed item is now; -1 when it went away.
    int32_t Resolve(const DockModel& model);
};
