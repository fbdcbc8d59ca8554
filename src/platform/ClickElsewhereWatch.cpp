#include "platform/ClickElsewhereWatch.h"

#include <future>
#include <system_error>

#include "platform/Log.h"
#include "platform/PerThread.h"
#include "platform/WindowBase.h"

namespace platform {
namespace {

// What the owner asks of the watch's thread.
constexpr UINT kArmMessage = WM_APP + 1;  // wParam: the window, lParam: its message
constexpr UINT kDisarmMessage = WM_APP + 2;

// Where the hook's thread posts: the hook's procedure is told nothing of who
// set it, so each watch's thread keeps its own.
struct ClickTarget {
    HWND window = nullptr;
    UINT message = 0;
};

// True when the top-level window under the point is not one of ours, or there is none.
bool PointIsOnAnotherProgram(POINT point) {
    const HWND root = GetAncestor(WindowFromPoint(point), GA_ROOT);
    return !root || !IsOwnProcessWindow(root);
}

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

// Hooks while armed and waits for messages until WM_QUIT. Answers with its
// thread's id once its queue can take the owner's messages.
void RunWatch(std::promise<DWORD> ready) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    ready.set_value(GetCurrentThreadId());
    ClickTarget& target = PerThread<ClickTarget>();
    HHOOK hook = nullptr;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.message == kArmMessage) {
            target = {reinterpret_cast<HWND>(message.wParam), static_cast<UINT>(message.lParam)};
            if (!hook) hook = SetWindowsHookExW(WH_MOUSE_LL, &OnMouseEvent, GetModuleHandleW(nullptr), 0);
            if (!hook) LogMessage(L"Clicks elsewhere are not watched: SetWindowsHookEx failed (%lu)", GetLastError());
        } else if (message.message == kDisarmMessage && hook) {
            UnhookWindowsHookEx(hook);
            hook = nullptr;
        }
    }
    if (hook) UnhookWindowsHookEx(hook);
}

}  // namespace

ClickElsewhereWatch::~ClickElsewhereWatch() {
    if (threadId_) PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
}

void ClickElsewhereWatch::Arm(HWND window, UINT message) {
    if (!thread_.joinable()) {
        std::promise<DWORD> ready;
        std::future<DWORD> id = ready.get_future();
        try {
            thread_ = StartJoinableThread(&RunWatch, std::move(ready));
        } catch (const std::system_error& error) {
            LogMessage(L"Clicks elsewhere are not watched: no thread (error %d)", error.code().value());
            return;
        }
        threadId_ = id.get();
    }
    PostThreadMessageW(threadId_, kArmMessage, reinterpret_cast<WPARAM>(window), message);
}

void ClickElsewhereWatch::Disarm() {
    if (threadId_) PostThreadMessageW(threadId_, kDisarmMessage, 0, 0);
}

}  // namespace platform
