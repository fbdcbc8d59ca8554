#include "platform/ClickElsewhereWatch.h"

#include <functional>
#include <future>
#include <system_error>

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
void RunHook(ClickTarget target, std::promise<DWORD>& hooked) {
    PerThread<ClickTarget>() = target;
    MSG message;
    // The queue exists before the owner may post its WM_QUIT.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    HHOOK hook = SetWindowsHookExW(WH_MOUSE_LL, &OnMouseEvent, GetModuleHandleW(nullptr), 0);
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

bool ClickElsewhereWatch::Arm(HWND window, UINT message) {
    Disarm();
    std::promise<DWORD> hooked;
    std::future<DWORD> answer = hooked.get_future();
    try {
        thread_ = StartJoinableThread(&RunHook, ClickTarget{window, message}, std::ref(hooked));
    } catch (const std::system_error&) {
        return false;
    }
    threadId_ = answer.get();
    if (!threadId_) thread_.join();
    return threadId_ != 0;
}

void ClickElsewhereWatch::Disarm() {
    if (!thread_.joinable()) return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
    threadId_ = 0;
}

}  // namespace platform
