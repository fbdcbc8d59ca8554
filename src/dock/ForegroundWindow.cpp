/*
 * Decides whether the foreground window fills a monitor as a full-screen or a maximized
 * application, and brings a chosen window to the foreground. IsForegroundFullscreen and
 * IsForegroundMaximized first drop the desktop, shell windows, this process's windows, hidden and
 * minimised windows, and windows on another monitor. They then read the window's rectangle and its
 * monitor, and pass them to the pure rectangle tests. ActivateWindow tries a plain
 * SetForegroundWindow first, and joins the foreground thread's input only when that is refused.
 */
#include "dock/ForegroundWindow.h"

#include "dock/WindowQueries.h"
#include "platform/WindowBase.h"

namespace {

// True when w reaches every edge of area to within slack pixels. For example, with an area of
// 0..1920 and a slack of 2, a window from 2 to 1918 counts, but one from 3 to 1918 does not.
bool CoversWithin(const RECT& w, const RECT& area, LONG slack) {
    return w.left <= area.left + slack && w.top <= area.top + slack && w.right >= area.right - slack &&
           w.bottom >= area.bottom - slack;
}

bool IsOnOtherMonitor(HWND hwnd, HMONITOR monitor) {
    // A null monitor sets no restriction, so no window counts as being on another one.
    return monitor && MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST) != monitor;
}

bool MonitorOf(HWND hwnd, MONITORINFO& info) {
    info = {};
    info.cbSize = sizeof(info);
    return GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info) != FALSE;
}

}  // namespace

bool CoversMonitorAsFullscreen(const RECT& window, const RECT& monitor, bool zoomed, DWORD style) {
    // A zoomed window that carries both caption bits is an ordinary maximized window, not a
    // full-screen one, even when its rectangle covers the whole monitor.
    if (zoomed && (style & WS_CAPTION) == WS_CAPTION) return false;
    return CoversWithin(window, monitor, 0);
}

bool CoversMonitorAsMaximized(const RECT& window, const RECT& monitor, const RECT& workArea) {
    // A maximized frame may overhang the work area. For example, with a work area 1040 high, a
    // window from -7 to 1047 passes the work-area test with a slack of 8.
    return CoversWithin(window, monitor, 2) || CoversWithin(window, workArea, 8);
}

bool IsForegroundFullscreen(HMONITOR monitor) {
    const HWND fg = GetForegroundWindow();
    // The desktop window itself can be the foreground when nothing else is; it
    // covers the monitor but is no full-screen application.
    if (!fg || fg == GetDesktopWindow() || !IsWindowVisible(fg) || IsIconic(fg) || IsShellWindowClass(fg) ||
        platform::IsOwnProcessWindow(fg)) {
        return false;
    }
    // Full-screen is judged on the foreground window itself, while maximized is judged on its
    // root; cloaking is checked only here in the maximized test.
    if (IsOnOtherMonitor(fg, monitor)) return false;
    RECT rect{};
    MONITORINFO info{};
    if (!GetWindowRect(fg, &rect) || !MonitorOf(fg, info)) return false;
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(fg, GWL_STYLE));
    return CoversMonitorAsFullscreen(rect, info.rcMonitor, IsZoomed(fg) != FALSE, style);
}

bool IsForegroundMaximized(HMONITOR monitor) {
    const HWND fg = GetForegroundWindow();
    if (!fg) return false;
    HWND root = GetAncestor(fg, GA_ROOT);
    // GetAncestor can return null; the foreground window then stands as its own root.
    if (!root) root = fg;
    if (!IsWindowVisible(root) || IsIconic(root) || IsShellWindowClass(root) || platform::IsOwnProcessWindow(root) ||
        IsWindowCloaked(root)) {
        return false;
    }
    if (IsOnOtherMonitor(root, monitor)) return false;
    // A zoomed root is maximized with no rectangle test.
    if (IsZoomed(root)) return true;
    RECT rect{};
    MONITORINFO info{};
    if (!GetWindowRect(root, &rect) || !MonitorOf(root, info)) return false;
    return CoversMonitorAsMaximized(rect, info.rcMonitor, info.rcWork);
}

void ActivateWindow(HWND hwnd) {
    if (!hwnd || !IsWindow(hwnd)) return;
    AllowSetForegroundWindow(ASFW_ANY);
    if (IsIconic(hwnd)) {
        // The async calls do not block on a target thread that has stopped responding.
        ShowWindowAsync(hwnd, SW_RESTORE);
    } else if (!IsWindowVisible(hwnd)) {
        ShowWindowAsync(hwnd, SW_SHOW);
    }
    if (SetForegroundWindow(hwnd)) return;

    const HWND fg = GetForegroundWindow();
    const DWORD fgThread = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
    const DWORD self = GetCurrentThreadId();
    // Attaching is done only to another thread's input; a foreground owned by this thread takes
    // the plain path.
    if (fgThread != 0 && fgThread != self) {
        // Sharing the foreground thread's input state lifts the foreground lock.
        AttachThreadInput(self, fgThread, TRUE);
        BringWindowToTop(hwnd);
        SetForegroundWindow(hwnd);
        // Detaching at once keeps the two threads' input states from staying joined.
        AttachThreadInput(self, fgThread, FALSE);
    } else {
        BringWindowToTop(hwnd);
        SetForegroundWindow(hwnd);
    }
}
