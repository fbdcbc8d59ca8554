/*
 * Drains or peeks only WM_CLOSE on the input window, leaving every other queued message for later,
 * while closing records a close already taken.
 */
#include "dock/DockCloseWatch.h"

#include "platform/Log.h"

void DockCloseWatch::TakeDuringStart() {
    MSG msg;
    while (window && PeekMessageW(&msg, window, WM_CLOSE, WM_CLOSE, PM_REMOVE)) {
        if (!closedDuringStart) LogMessage(L"exit: WM_CLOSE on input window during the start");
        closedDuringStart = true;
    }
}

bool DockCloseWatch::Asked() const {
    MSG msg;
    return closing || (window && PeekMessageW(&msg, window, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
}
