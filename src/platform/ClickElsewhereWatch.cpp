#include "platform/ClickElsewhereWatch.h"

#include <algorithm>
#include <vector>

#include "platform/PerThread.h"

namespace platform {

// The thread's armed watches and the one hook that serves them all: the
// hook's procedure is told nothing of who set it.
struct ClickElsewhereHook {
    std::vector<ClickElsewhereWatch*> watches;
    HHOOK hook = nullptr;

    static LRESULT CALLBACK Procedure(int code, WPARAM wParam, LPARAM lParam) {
        if (code == HC_ACTION && IsButtonDown(wParam)) {
            const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
            const ClickElsewhereHook& self = PerThread<ClickElsewhereHook>();
            if (!self.watches.empty() && PointIsOnAnotherProgram(event->pt)) {
                for (const ClickElsewhereWatch* watch : self.watches)
                    PostMessageW(watch->window_, watch->message_, 0, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static bool IsButtonDown(WPARAM message) {
        return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
               message == WM_XBUTTONDOWN;
    }
};

bool PointIsOnAnotherProgram(POINT point) {
    HWND root = GetAncestor(WindowFromPoint(point), GA_ROOT);
    DWORD owner = 0;
    if (root) GetWindowThreadProcessId(root, &owner);
    return owner != GetCurrentProcessId();
}

ClickElsewhereWatch::~ClickElsewhereWatch() { Disarm(); }

bool ClickElsewhereWatch::Arm(HWND window, UINT message) {
    Disarm();
    ClickElsewhereHook& shared = PerThread<ClickElsewhereHook>();
    if (!shared.hook) {
        shared.hook = SetWindowsHookExW(WH_MOUSE_LL, &ClickElsewhereHook::Procedure, GetModuleHandleW(nullptr), 0);
        if (!shared.hook) return false;
    }
    window_ = window;
    message_ = message;
    shared.watches.push_back(this);
    return true;
}

void ClickElsewhereWatch::Disarm() {
    if (!window_) return;
    ClickElsewhereHook& shared = PerThread<ClickElsewhereHook>();
    std::erase(shared.watches, this);
    window_ = nullptr;
    if (shared.watches.empty() && shared.hook) {
        UnhookWindowsHookEx(shared.hook);
        shared.hook = nullptr;
    }
}

}  // namespace platform
