#pragma once
// Whether the program is on its way out: a close taken at the input window,
// or one still waiting in its queue. What was posted before a close would
// otherwise start the bar and its workers for a program about to end.

#include <windows.h>

class DockCloseWatch {
public:
    HWND window = nullptr;  // the input window
    // A close was taken: the start's posted and timed rest (the bar, the
    // window list, the taskbar's hide) no longer runs; the loop ends once the
    // queue is empty.
    bool closing = false;
    // The start took a close while it waited for the device and ended there.
    bool closedDuringStart = false;
    // What is sent to the input window while the start waits for the device
    // finds a dock without its glass and visuals: only the request to leave
    // the taskbar alone is answered then.
    bool waitingForDevice = false;

    // Takes a close waiting in the queue while the start runs, and only that:
    // the rest of what was posted waits for a dock that is whole.
    void TakeDuringStart();
    // A close was taken or waits in the queue.
    bool Asked() const;
};
