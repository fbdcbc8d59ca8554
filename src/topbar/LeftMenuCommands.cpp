/*
 * Carries out a chosen left-menu command. Commands that need no window run at once. The window
 * commands act on the front window that was captured when the menu opened, and only if that window
 * still exists. Snapping and centring use the work area of the stored monitor, or of the monitor
 * nearest the window when none is stored. Each change goes through the actions table.
 */
#include "topbar/LeftMenuCommands.h"

#include "topbar/TopBarMenus.h"

namespace {

// INVALID_FILE_ATTRIBUTES covers a missing or unreadable path. It is tested first because that
// value has the directory bit set.
bool IsDirectory(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLiveWindow(HWND window) { return window && IsWindow(window); }

// Example with a 1921-px-wide work area: left snap gives 960 px at work.left, and right snap gives
// 961 px starting 960 px in, so the two halves cover the whole width. Centre sizes the window to
// 84% by 86% of the work area and centres it.
void PlaceFrontWindow(const TopBarActions& actions, HMONITOR monitor, int command, HWND target) {
    HMONITOR on = monitor ? monitor : MonitorFromWindow(target, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // Without monitor info there is no work area to place into, so nothing moves.
    if (!GetMonitorInfoW(on, &info)) return;
    const RECT work = info.rcWork;
    const int w = work.right - work.left;
    const int h = work.bottom - work.top;
    // A minimized or maximized window is restored first, so the new size applies to its normal
    // placement.
    if (IsIconic(target) || IsZoomed(target)) actions.showWindow(target, SW_RESTORE);
    constexpr UINT kFlags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (command == kBarSnapLeft) {
        actions.setWindowPos(target, nullptr, work.left, work.top, w / 2, h, kFlags);
    } else if (command == kBarSnapRight) {
        actions.setWindowPos(target, nullptr, work.left + w / 2, work.top, w - w / 2, h, kFlags);
    } else {
        const int cw = static_cast<int>(w * 0.84);
        const int ch = static_cast<int>(h * 0.86);
        actions.setWindowPos(target, nullptr, work.left + (w - cw) / 2, work.top + (h - ch) / 2, cw, ch, kFlags);
    }
}

void OpenDownloads(const TopBarActions& actions) {
    std::wstring path = actions.knownFolderPath(FOLDERID_Downloads, KF_FLAG_DEFAULT_PATH);
    // The default path is tried first. If it is empty or is not an existing directory, the path is
    // asked for again with no flags. When both come back empty, nothing opens.
    if (path.empty() || !IsDirectory(path)) path = actions.knownFolderPath(FOLDERID_Downloads, 0);
    if (!path.empty()) actions.shellOpen(path, L"");
}

}  // namespace

void LeftMenuCommands::Run(int command, const vantreel::ForegroundAppInfo& front) const {
    HWND target = front.hwnd;
    switch (command) {
        case kBarAbout:
            actions.shellOpen(L"ms-settings:about", L"");
            return;
        case kBarSettings:
            if (openSettings) openSettings();
            return;
        case kBarQuit:
            if (quit) quit();
            return;
        case kBarOpenLocation:
            if (!front.exePath.empty()) actions.openFileLocation(front.exePath);
            return;
        case kBarShowDesktop:
        case kBarGoDesktop:
            actions.sendWinKeyChord('D');
            return;
        case kBarTaskView:
            actions.sendWinKeyChord(VK_TAB);
            return;
        case kBarGoDownloads:
            OpenDownloads(actions);
            return;
        case kBarGoDocuments:
            OpenKnownFolder(actions, FOLDERID_Documents);
            return;
        case kBarGoThisPc:
            actions.shellOpen(L"explorer.exe", L"::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
            return;
        case kBarGoControlPanel:
            actions.launchApp(L"control.exe", L"");
            return;
        default:
            break;
    }
    // The window commands: the window may have gone while the menu showed.
    if (!IsLiveWindow(target)) return;
    switch (command) {
        case kBarMinimize:
            actions.showWindowAsync(target, SW_MINIMIZE);
            return;
        case kBarMaximizeOrRestore:
            // The choice between maximize and restore follows the zoomed flag captured with the
            // front window.
            actions.showWindowAsync(target, front.zoomed ? SW_RESTORE : SW_MAXIMIZE);
            return;
        case kBarToggleTopmost: {
            // The live style decides, not the flag that chose the label.
            const bool topmost = (GetWindowLongPtrW(target, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
            actions.setWindowPos(target, topmost ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0,
                                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            return;
        }
        case kBarCloseWindow:
            actions.closeWindow(target);
            return;
        case kBarSnapLeft:
        case kBarSnapRight:
        case kBarCentre:
            PlaceFrontWindow(actions, monitor, command, target);
            return;
        default:
            return;
    }
}
