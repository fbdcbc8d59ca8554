/*
 * Wires the shared system services to the Win32 calls they stand for and supplies the context's
 * helpers. The monitor lookup falls back to the primary monitor and then to screen metrics.
 * Presenting commits the compositor. Showing a window places it topmost and presents around the
 * move. A pointer message's pixel point is converted to panel DIP.
 */
#include "notify/NotificationContext.h"

#include <shellapi.h>
#include <windowsx.h>

#include "apps/ShortcutChain.h"
#include "system/InputMethods.h"
#include "system/tray/TrayFileIcon.h"

NotificationContext::System::System()
    : tickCount([] { return GetTickCount64(); }),
      systemTime([] {
          FILETIME now = {};
          GetSystemTimeAsFileTime(&now);
          return now;
      }),
      loadFileIcon([](const std::wstring& path, IWICImagingFactory* factory, int edge) {
          return LoadFileIcon(path, factory, edge);
      }),
      shellOpen([](const std::wstring& target) {
          // A target rejected by ShortcutChainIsSafe is dropped without any shell call.
          if (!ShortcutChainIsSafe(target)) return;
          ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
      }),
      sendWinKeyChord([](uint16_t key) { return vantreel::SendWinKeyChord(key); }),
      activate([](const NotificationItem& item) { item.Activate(); }),
      foregroundWindow([] { return GetForegroundWindow(); }) {}

HINSTANCE NotificationContext::Module() const { return instance ? instance : GetModuleHandleW(nullptr); }

RECT NotificationContext::MonitorRect(bool* known, int* workHeight) const {
    // With no monitor stored yet, the primary monitor is used.
    HMONITOR target = monitor ? monitor : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    bool ok = GetMonitorInfoW(target, &info) != FALSE;
    if (known) *known = ok;
    if (!ok) {
        // If the info cannot be read, the rectangle falls back to the screen size from system
        // metrics, and workHeight reports -1 rather than a height.
        info.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        info.rcWork = info.rcMonitor;
    }
    if (workHeight) *workHeight = ok ? static_cast<int>(info.rcWork.bottom - info.rcWork.top) : -1;
    return info.rcMonitor;
}

void NotificationContext::Present() const {
    // Without a host, presenting does nothing.
    if (host) host->compositor.Commit();
}

void NotificationContext::ShowPresented(HWND window, const RECT& rect, UINT flags) const {
    // A hidden window takes its place first and shows only with its new frame
    // presented at that size, so it never flashes the pixels of its previous
    // opening.
    if (!IsWindowVisible(window)) {
        SetWindowPos(window, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                     SWP_NOACTIVATE);
    }
    Present();
    // The second move applies the caller's flags, for example SWP_SHOWWINDOW, after the frame has
    // been presented.
    SetWindowPos(window, HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
    // A shown window that changed size presents again at the new one.
    Present();
}

D2D1_POINT_2F NotificationContext::PanelPoint(LPARAM lParam) const {
    // Pixels are divided by the scale and the shadow margin is taken off. At scale 1.5, pixel x
    // 342 gives 342 / 1.5 - 14 = 214 DIP.
    return {static_cast<float>(GET_X_LPARAM(lParam)) / scale - kNotificationMarginDip,
            static_cast<float>(GET_Y_LPARAM(lParam)) / scale - kNotificationMarginDip};
}
