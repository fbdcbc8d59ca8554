/*
 * Registers window classes, taking an already registered class as success, and tells whether a
 * window belongs to this process.
 */
#include "platform/WindowBase.h"

namespace platform {

bool RegisterWindowClass(const WNDCLASSEXW& windowClass) {
    // RegisterClassExW returns zero when the class already exists, but that class is still there
    // to use.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterWindowClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    return RegisterWindowClass(wc);
}

bool IsOwnProcessWindow(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid == GetCurrentProcessId();
}

}  // namespace platform
