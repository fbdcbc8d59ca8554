#include "platform/ClickElsewhereWatch.h"

#include <future>
#include <system_error>

#include "platform/Log.h"
#include "platform/PerThread.h"

namespace platform {
namespace {

// Where the hook's thread posts: the hook's procedure is told nothing of who
// set it, so each hook thread keeps its own.
struct ClickTarget {
    HWND window = nullptr;
    UINT message = 0;
};

bool IsButtonDown(WPARAM message) {
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
}

LRESULT CALLBACK OnMouseEvent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && IsButtonDown(wParam)) {
        const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        const ClickTarget& target = PerThread<ClickTarget>();
        if (PointIsOnAnotherProgram(event->pt)) PostMessageW(target.window, target.message, 0, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Answers with its thread's id once hooked, or 0 when the hook was refused.
void RunHook(ClickTarget target, std::promise<DWORD> hooked) {
    PerThread<ClickTarget>() = target;
    MSG message;
    // The queue exists before the owner may post its WM_QUIT.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, &OnMouseEvent, GetModuleHandleW(nullptr), 0);
    if (!hook) LogMessage(L"Clicks elsewhere are not watched: SetWindowsHookEx failed (%lu)", GetLastError());
    hooked.set_value(hook ? GetCurrentThreadId() : 0);
    if (!hook) return;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    }
    UnhookWindowsHookEx(hook);
}

}  // namespace

bool PointIsOnAnotherProgram(POINT point) {
    HWND root = GetAncestor(WindowFromPoint(point), GA_ROOT);
    DWORD owner = 0;
    if (root) GetWindowThreadProcessId(root, &owner);
    return owner != GetCurrentProcessId();
}

ClickElsewhereWatch::~ClickElsewhereWatch() { Disarm(); }

void ClickElsewhereWatch::Arm(HWND window, UINT message) {
    Disarm();
    std::promise<DWORD> hooked;
    hookThreadId_ = hooked.get_future();
    try {
        thread_ = StartJoinableThread(&RunHook, ClickTarget{window, message}, std::move(hooked));
    } catch (const std::system_error& error) {
        LogMessage(L"Clicks elsewhere are not watched: no thread (error %d)", error.code().value());
    }
}

void ClickElsewhereWatch::Disarm() {
    if (!thread_.joinable()) return;
    // Waited for here rather than in Arm, so that a panel shows without
    // waiting for a thread to start; by now it has.
    if (const DWORD id = hookThreadId_.get()) PostThreadMessageW(id, WM_QUIT, 0, 0);
    thread_.join();
}

}  // namespace platform
