/*
 * Wraps the Win32, DWM and shell property calls the dock uses to inspect windows, and
 * SystemWindowQueries bundles them as callables in one WindowQueries. Callers can swap single
 * entries without touching the rest: WindowTracker's re-scan, for one, replaces topLevelWindows
 * with a list it has already taken.
 */
#include "dock/WindowQueries.h"

#include <dwmapi.h>
#include <propkey.h>
#include <propsys.h>
#include <shellapi.h>
#include <wrl/client.h>

#include "platform/ProcessImagePath.h"
#include "platform/TopLevelWindows.h"

bool IsShellWindowClass(HWND hwnd) {
    wchar_t cls[64] = {};
    // A class name that can't be read counts as a shell window, so a window that has gone or can't
    // be queried is passed over like the taskbar or desktop.
    if (GetClassNameW(hwnd, cls, 64) == 0) return true;
    const std::wstring_view name(cls);
    return name == L"Shell_TrayWnd" || name == L"Shell_SecondaryTrayWnd" || name == L"Progman" || name == L"WorkerW" ||
           name == L"Windows.UI.Core.CoreWindow";
}

std::wstring GetProcessImagePathForWindow(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    // A window that no longer exists gives process id 0, and then an empty path without looking up
    // process 0.
    if (pid == 0) return {};
    return platform::ProcessImagePath(pid);
}

std::wstring GetWindowTitle(HWND hwnd) {
    wchar_t buffer[256] = {};
    // Titles longer than 255 characters come back cut; on failure the zeroed buffer gives an empty
    // string.
    GetWindowTextW(hwnd, buffer, 256);
    return buffer;
}

bool IsWindowCloaked(HWND hwnd) {
    DWORD cloaked = 0;
    // Cloaked only when DWM answers and reports a nonzero reason; a failed query means not
    // cloaked.
    return SUCCEEDED(DwmGetWindowAttribute(hwnd, DWMWA_CLOAKED, &cloaked, sizeof(cloaked))) && cloaked != 0;
}

std::wstring GetWindowAppUserModelId(HWND hwnd) {
    Microsoft::WRL::ComPtr<IPropertyStore> store;
    if (FAILED(SHGetPropertyStoreForWindow(hwnd, IID_PPV_ARGS(&store))) || !store) return {};
    PROPVARIANT value;
    PropVariantInit(&value);
    std::wstring id;
    // Only a string value is taken; any other type or a missing ID gives an empty string, and the
    // value is cleared either way.
    if (SUCCEEDED(store->GetValue(PKEY_AppUserModel_ID, &value)) && value.vt == VT_LPWSTR && value.pwszVal) {
        id = value.pwszVal;
    }
    PropVariantClear(&value);
    return id;
}

WindowQueries SystemWindowQueries() {
    WindowQueries q;
    q.foregroundWindow = [] { return GetForegroundWindow(); };
    q.topLevelWindows = platform::TopLevelWindows;
    q.isWindow = [](HWND h) { return IsWindow(h) != FALSE; };
    q.isVisible = [](HWND h) { return IsWindowVisible(h) != FALSE; };
    q.isIconic = [](HWND h) { return IsIconic(h) != FALSE; };
    q.isCloaked = IsWindowCloaked;
    q.isShellWindowClass = IsShellWindowClass;
    q.processId = [](HWND h) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        return pid;
    };
    q.style = [](HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); };
    q.exStyle = [](HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_EXSTYLE)); };
    q.owner = [](HWND h) { return GetWindow(h, GW_OWNER); };
    q.windowRect = [](HWND h, RECT* r) { return GetWindowRect(h, r) != FALSE; };
    q.titleLength = [](HWND h) { return GetWindowTextLengthW(h); };
    q.title = GetWindowTitle;
    q.imagePath = GetProcessImagePathForWindow;
    q.appUserModelId = GetWindowAppUserModelId;
    return q;
}
