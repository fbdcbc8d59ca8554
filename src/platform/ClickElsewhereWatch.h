#pragma once
// Light dismiss for a panel: while armed, a mouse button pressed over a
// window of another program (or over no window) posts a message to the panel.
// A panel that waits for its own deactivation misses such a click whenever
// the window clicked takes no activation, or when the system already counts
// that window active; this sees the press itself, through a low-level mouse
// hook kept only while some panel of the thread is armed.

#include <windows.h>

namespace platform {

class ClickElsewhereWatch {
public:
    ClickElsewhereWatch() = default;
    ~ClickElsewhereWatch();
    ClickElsewhereWatch(const ClickElsewhereWatch&) = delete;
    ClickElsewhereWatch& operator=(const ClickElsewhereWatch&) = delete;

    // Posts `message` to `window` for each such press until Disarm. Call on
    // the thread that runs the window's messages. False when the hook could
    // not be set: the panel then has its deactivation alone.
    bool Arm(HWND window, UINT message);
    void Disarm();

private:
    friend struct ClickElsewhereHook;
    HWND window_ = nullptr;
    UINT message_ = 0;
};

// True when the top-level window under a screen point is not this process's.
bool PointIsOnAnotherProgram(POINT point);

}  // namespace platform
