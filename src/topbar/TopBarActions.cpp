/*
 * Gives each of the bar's actions a default callback onto the system, so a caller can replace any
 * single one. Most of them wrap one Win32 call or one of the app's helpers. A few add checks
 * first: the default shell open drops a file that ShortcutChainIsSafe rejects, bring-to-front acts
 * only on an existing visible window, and closing a window posts WM_CLOSE rather than destroying
 * it.
 */
#include "topbar/TopBarActions.h"

#include <shellapi.h>

#include "apps/Launch.h"
#include "apps/ShortcutChain.h"
#include "platform/UniqueHandle.h"
#include "system/AudioDevices.h"
#include "system/tray/TrayClose.h"
#include "system/tray/TrayMonitor.h"

TopBarActions::TopBarActions() {
    shellOpen = [](const std::wstring& file, const std::wstring& parameters) {
        // A rejected file is dropped with no error. Empty parameters are passed as null, not as an
        // empty string.
        if (!ShortcutChainIsSafe(file)) return;
        ShellExecuteW(nullptr, L"open", file.c_str(), parameters.empty() ? nullptr : parameters.c_str(), nullptr,
                      SW_SHOWNORMAL);
    };
    sendWinKeyChord = [](uint16_t key) { vantreel::SendWinKeyChord(key); };
    toggleInputMode = [](HWND window) { vantreel::ToggleInputMode(window); };
    enumerateInputProfiles = [](HWND window) { return vantreel::EnumerateInputProfiles(window); };
    activateInputProfile = [](const vantreel::InputProfile& profile, HWND window) {
        vantreel::ActivateInputProfile(profile, window);
    };
    bringToFront = [](HWND window) {
        // Checking the handle first makes the call do nothing for a window closed or hidden since
        // it was recorded.
        if (window && IsWindow(window) && IsWindowVisible(window)) SetForegroundWindow(window);
    };
    activateTrayIcon = [](const TrayIconInfo& icon) { icon.Activate(); };
    closeTrayApp = [](const TrayIconInfo& icon) { TrayCloseAsync(icon); };
    forgetTrayIcon = [](const std::wstring& key) { ForgetTrayIcon(key); };
    countHiddenTrayIcons = [](const std::vector<TrayIconInfo>& icons, const std::vector<std::wstring>& keys) {
        return CountHiddenTrayIcons(icons, keys);
    };
    adjustVolumeBy = [](float delta) { vantreel::AdjustVolumeBy(delta); };
    openFileLocation = [](const std::wstring& path) { OpenFileLocation(path); };
    launchApp = [](const std::wstring& target, const std::wstring& arguments) { LaunchApp(target, arguments); };
    knownFolderPath = [](REFKNOWNFOLDERID id, DWORD flags) {
        platform::UniqueCoTaskMem<PWSTR> path;
        std::wstring result;
        // The shell's string is freed by UniqueCoTaskMem. A failure yields an empty path, which
        // callers take as no folder.
        if (SUCCEEDED(SHGetKnownFolderPath(id, flags, nullptr, path.put())) && path) result = path.get();
        return result;
    };
    showWindowAsync = [](HWND window, int command) { ShowWindowAsync(window, command); };
    showWindow = [](HWND window, int command) { ShowWindow(window, command); };
    setWindowPos = [](HWND window, HWND after, int x, int y, int width, int height, UINT flags) {
        SetWindowPos(window, after, x, y, width, height, flags);
    };
    // Posted, so the call returns at once and the window's own WM_CLOSE handling decides whether
    // it closes.
    closeWindow = [](HWND window) { PostMessageW(window, WM_CLOSE, 0, 0); };
}

void OpenKnownFolder(const TopBarActions& actions, REFKNOWNFOLDERID id) {
    const std::wstring path = actions.knownFolderPath(id, 0);
    // An unknown folder path opens nothing.
    if (!path.empty()) actions.shellOpen(path, L"");
}

// A fresh TopBarActions is built on each call, so this overload always uses the defaults.
void OpenKnownFolder(REFKNOWNFOLDERID id) { OpenKnownFolder(TopBarActions(), id); }
