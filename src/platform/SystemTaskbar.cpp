#include "platform/SystemTaskbar.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <system_error>
#include <utility>

#include "platform/DetachedThread.h"

namespace {

std::atomic<bool> g_rehideActive{false};
std::atomic<uint32_t> g_savedState{0};
std::atomic<bool> g_stateSaved{false};

APPBARDATA TaskbarData(HWND tray) {
    APPBARDATA data = {};
    data.cbSize = sizeof(APPBARDATA);
    data.hWnd = tray;
    return data;
}

UINT_PTR SendAppBar(DWORD message, APPBARDATA& data) {
    const AppBarCalls& calls = SystemAppBarCalls();
    return calls.send ? calls.send(message, data) : 0;
}

HWND StateTaskbar() {
    const AppBarCalls& calls = SystemAppBarCalls();
    return calls.findTaskbar ? calls.findTaskbar() : nullptr;
}

// Windows of other threads waiting to be disabled, and whether a worker takes
// them: one at a time, so a hung shell holds one worker, never one a look.
// Each window counts the times it was shown again: a disable asked for before
// the last show is dropped, also one the worker has already taken.
struct DisableQueue {
    struct Disable {
        HWND window = nullptr;
        std::function<BOOL(HWND, BOOL)> enable;
        uint64_t shows = 0;  // the window's count of shows when the disable was asked for
    };
    std::mutex mutex;
    std::deque<Disable> windows;
    std::unordered_map<HWND, uint64_t> shows;
    bool working = false;
};

DisableQueue& Disables() {
    static DisableQueue* queue = new DisableQueue;  // detached workers may outlive everything else
    return *queue;
}

thread_local bool t_holdingDisableQueue = false;

// A lock that marks its thread as holding it: the crash filter shows the
// windows too, maybe on a thread that holds one of these locks, and must not
// wait for it then.
class MarkedLock {
public:
    MarkedLock(std::mutex& mutex, bool& holding) : lock_(mutex), holding_(holding) { holding_ = true; }
    ~MarkedLock() { holding_ = false; }
    MarkedLock(const MarkedLock&) = delete;
    MarkedLock& operator=(const MarkedLock&) = delete;

private:
    std::lock_guard<std::mutex> lock_;
    bool& holding_;
};

// Every taskbar window this process hid, so that a restore gives back each one
// and not only the first "Shell_TrayWnd" the search finds: the look that hides
// a taskbar the shell showed again hides all of them. `ever` is never emptied:
// a window this process once hid is never taken for one another program keeps
// hidden (a hide of ours posted to a busy shell may land after the restore).
struct HiddenWindows {
    std::mutex mutex;
    std::vector<HWND> windows;
    std::vector<HWND> ever;
};

HiddenWindows& HiddenByThisProcess() {
    static auto* hidden = new HiddenWindows;  // never destroyed, as the crash filter may use it
    return *hidden;
}

thread_local bool t_holdingHiddenList = false;

void NoteHidden(HWND window) {
    HiddenWindows& hidden = HiddenByThisProcess();
    MarkedLock lock(hidden.mutex, t_holdingHiddenList);
    for (std::vector<HWND>* list : {&hidden.windows, &hidden.ever}) {
        if (std::find(list->begin(), list->end(), window) == list->end()) list->push_back(window);
    }
}

bool EverHidden(HWND window) {
    HiddenWindows& hidden = HiddenByThisProcess();
    MarkedLock lock(hidden.mutex, t_holdingHiddenList);
    return std::find(hidden.ever.begin(), hidden.ever.end(), window) != hidden.ever.end();
}

// What a restore shows besides what the search finds, forgotten once shown.
std::vector<HWND> TakeHidden() {
    if (t_holdingHiddenList) return {};
    HiddenWindows& hidden = HiddenByThisProcess();
    MarkedLock lock(hidden.mutex, t_holdingHiddenList);
    return std::exchange(hidden.windows, {});
}

// The next disable that no show has overtaken, or false when none is left
// (the worker then ends).
bool TakeNextDisable(DisableQueue& queue, DisableQueue::Disable& next) {
    MarkedLock lock(queue.mutex, t_holdingDisableQueue);
    while (!queue.windows.empty()) {
        next = std::move(queue.windows.front());
        queue.windows.pop_front();
        if (queue.shows[next.window] == next.shows) return true;
    }
    queue.working = false;
    return false;
}

bool ShownSince(DisableQueue& queue, const DisableQueue::Disable& disable) {
    MarkedLock lock(queue.mutex, t_holdingDisableQueue);
    return queue.shows[disable.window] != disable.shows;
}

void DisableOnWorker(HWND window, const std::function<BOOL(HWND, BOOL)>& enable) {
    DisableQueue& queue = Disables();
    {
        MarkedLock lock(queue.mutex, t_holdingDisableQueue);
        for (const auto& waiting : queue.windows) {
            if (waiting.window == window) return;
        }
        queue.windows.push_back({window, enable, queue.shows[window]});
        if (std::exchange(queue.working, true)) return;
    }
    try {
        platform::StartDetachedThread([&queue] {
            DisableQueue::Disable next;
            while (TakeNextDisable(queue, next)) {
                if (!IsWindow(next.window)) continue;
                next.enable(next.window, FALSE);
                // A show between the look above and the disable found nothing
                // to cancel: its window is enabled again here.
                if (ShownSince(queue, next)) next.enable(next.window, TRUE);
            }
        });
    } catch (const std::system_error&) {
        // No thread: the window stays enabled, hidden all the same.
        MarkedLock lock(queue.mutex, t_holdingDisableQueue);
        queue.windows.clear();
        queue.working = false;
    }
}

// No disable asked for before now lands after the window is shown again.
void CancelDisable(HWND window) {
    if (t_holdingDisableQueue) return;
    DisableQueue& queue = Disables();
    MarkedLock lock(queue.mutex, t_holdingDisableQueue);
    ++queue.shows[window];
    std::erase_if(queue.windows, [window](const auto& waiting) { return waiting.window == window; });
}

bool ShowOne(HWND window, bool show) {
    if (!window || !IsWindow(window)) return false;
    if (!show) {
        HideTaskbarWindow(window);
        return true;
    }
    CancelDisable(window);
    EnableWindow(window, TRUE);
    ShowWindow(window, SW_SHOW);
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    return true;
}

}  // namespace

AppBarCalls& SystemAppBarCalls() {
    // Never destroyed: the crash filter may use it while the process ends.
    static AppBarCalls* calls = new AppBarCalls{
        [](DWORD message, APPBARDATA& data) { return SHAppBarMessage(message, &data); },
        [] { return FindWindowW(L"Shell_TrayWnd", nullptr); },
        [](HWND window, int command) { return ShowWindowAsync(window, command); },
        [](HWND window, HWND after, UINT flags) { return SetWindowPos(window, after, 0, 0, 0, 0, flags); },
        [](HWND window, BOOL enable) { return EnableWindow(window, enable); }};
    return *calls;
}

bool SaveSystemTaskbarState(uint32_t& savedState, bool& stateSaved) {
    HWND tray = StateTaskbar();
    if (!tray) return false;
    if (stateSaved) return true;
    APPBARDATA data = TaskbarData(tray);
    savedState = static_cast<uint32_t>(SendAppBar(ABM_GETSTATE, data));
    stateSaved = true;
    g_savedState.exchange(savedState);
    g_stateSaved.exchange(true);
    return true;
}

UINT_PTR SetSystemTaskbarAutoHide(bool autoHide, uint32_t& savedState, bool& stateSaved) {
    HWND tray = StateTaskbar();
    if (!tray) return 0;
    APPBARDATA data = TaskbarData(tray);
    if (autoHide) {
        SaveSystemTaskbarState(savedState, stateSaved);
        data.lParam = ABS_AUTOHIDE;
        return SendAppBar(ABM_SETSTATE, data);
    }
    if (!stateSaved) return 0;
    data.lParam = savedState & 3;
    UINT_PTR result = SendAppBar(ABM_SETSTATE, data);
    stateSaved = false;
    g_stateSaved.exchange(false);
    return result;
}

void HideTaskbarWindow(HWND window) {
    const AppBarCalls& calls = SystemAppBarCalls();
    if (!calls.enableWindow || !calls.showWindowAsync || !calls.setWindowPos) return;
    NoteHidden(window);
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
        calls.enableWindow(window, FALSE);  // our own thread: nothing to wait for
    } else {
        DisableOnWorker(window, calls.enableWindow);
    }
    calls.showWindowAsync(window, SW_HIDE);
    calls.setWindowPos(window, HWND_BOTTOM,
                       SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS);
}

bool IsTaskbarWindowClass(HWND window) {
    wchar_t name[64] = {};
    if (GetClassNameW(window, name, 64) <= 0) return false;
    return wcscmp(name, L"Shell_TrayWnd") == 0 || wcscmp(name, L"Shell_SecondaryTrayWnd") == 0;
}

int ShowSystemTaskbars(bool show, std::span<const HWND> leaveAlone) {
    // Found before any is shown or hidden: a hidden window goes to the bottom
    // of the z-order the search walks.
    std::vector<HWND> found{FindWindowW(L"Shell_TrayWnd", nullptr)};
    HWND secondary = nullptr;
    while ((secondary = FindWindowExW(nullptr, secondary, L"Shell_SecondaryTrayWnd", nullptr))) {
        found.push_back(secondary);
    }
    // What this process hid comes back whoever hid it before.
    const std::vector<HWND> taken = show ? TakeHidden() : std::vector<HWND>();
    const auto among = [](std::span<const HWND> windows, HWND window) {
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    };
    int count = 0;
    for (HWND window : found) {
        if (!among(leaveAlone, window) && !among(taken, window)) count += ShowOne(window, show);
    }
    for (HWND window : taken) {
        if (IsTaskbarWindowClass(window)) count += ShowOne(window, true);  // not a handle used again since
    }
    return count;
}

std::vector<HWND> SystemTaskbarWindows() {
    std::vector<HWND> windows;
    for (const wchar_t* name : {L"Shell_TrayWnd", L"Shell_SecondaryTrayWnd"}) {
        for (HWND window = nullptr; (window = FindWindowExW(nullptr, window, name, nullptr));)
            windows.push_back(window);
    }
    return windows;
}

std::vector<HWND> HiddenSystemTaskbars() {
    std::vector<HWND> hidden = SystemTaskbarWindows();
    // Hidden and disabled is a hide of ours left by an earlier run (its
    // watchdog killed with it): a shell never disables its own.
    std::erase_if(
        hidden, [](HWND window) { return IsWindowVisible(window) || !IsWindowEnabled(window) || EverHidden(window); });
    return hidden;
}

void RestoreSystemTaskbarsAtStartup(uint32_t state) {
    g_rehideActive.exchange(false);
    if (HWND tray = StateTaskbar()) {
        uint32_t value = state;
        if (value == 0 && g_stateSaved.load()) value = g_savedState.load();
        APPBARDATA data = TaskbarData(tray);
        data.lParam = value & 3;
        SendAppBar(ABM_SETSTATE, data);
    }
    ShowSystemTaskbars(true);
}

void SetTaskbarRehideActive(bool active) { g_rehideActive.exchange(active); }

bool IsTaskbarRehideActive() { return g_rehideActive.load(); }

bool IsSystemTaskbarStateSaved() { return g_stateSaved.load(); }

void ForgetSavedSystemTaskbarState() { g_stateSaved.exchange(false); }
