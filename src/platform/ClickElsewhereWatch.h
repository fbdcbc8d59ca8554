#pragma once
// Light dismiss for a panel: while armed, a mouse button pressed over a
// window of another program posts a message to the panel. A panel that waits
// for its own deactivation misses such a click whenever the window clicked
// takes no activation (and, under Wine, when that program's thread already
// counts its window active). The press is seen through a low-level mouse
// hook on a thread of the watch's own, which does nothing but wait for
// messages: every mouse event of the system waits for the hook's thread, so
// it must never be the UI thread, busy with a brightness write or a frame.

#include <windows.h>

#include "platform/JoinableThread.h"

namespace platform {

class ClickElsewhereWatch {
public:
    ClickElsewhereWatch() = default;
    ~ClickElsewhereWatch();
    ClickElsewhereWatch(const ClickElsewhereWatch&) = delete;
    ClickElsewhereWatch& operator=(const ClickElsewhereWatch&) = delete;

    // Posts `message` to `window` for each such press until Disarm; armed
    // again, it watches for the new window only. The first Arm starts the
    // watch's thread, which stays, hooked or not, until the watch goes. A
    // hook that cannot be set is logged, and the panel then has its
    // deactivation alone.
    void Arm(HWND window, UINT message);
    void Disarm();

private:
    JoinableThread thread_;
    DWORD threadId_ = 0;
};

}  // namespace platform
