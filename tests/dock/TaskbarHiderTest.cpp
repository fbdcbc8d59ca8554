// The taskbar hider against a stand-in taskbar in this process and a stand-in
// app-bar list; the watchdog it starts is the real program.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <array>
#include <atomic>
#include <thread>
#include <utility>

#include "platform/SystemTaskbar.h"
#include "dock/TaskbarHider.h"
#include "support/FakeAppBar.h"
#include "support/StandInTaskbar.h"
#include "support/TestSupport.h"

using namespace testing_support;

namespace {

// The taskbar member is declared first, so the hider is destroyed first while its windows still
// exist.
class HiderTest : public ::testing::Test {
protected:
    // The watchdog is the real program found next to the test binaries.
    HiderTest() { hider.watchdogProgram = BinDir() + L"\\vantreel.exe"; }
    StandInTaskbar taskbar;
    TaskbarHider hider;
};

// A wait of zero times out only while the process has not exited; a null handle counts as not
// running.
bool StillRunning(HANDLE process) { return process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT; }

}  // namespace

TEST_F(HiderTest, HidesOnceSavingTheUsersStateAndRestoresItsLowBits) {
    // FakeAppBar(7) makes 7 the state read; the counts of reads and the values written are checked
    // later.
    FakeAppBar appBar(7);
    hider.Hide(true);
    EXPECT_TRUE(taskbar.BothHidden());
    EXPECT_TRUE(StillRunning(hider.watchdogProcess.get())) << "the first hide never goes without a watchdog";
    HANDLE firstWatchdog = hider.watchdogProcess.get();

    ShowWindow(taskbar.secondary, SW_SHOWNOACTIVATE);
    // A second hide reuses the running watchdog and hides the secondary window that was shown
    // again.
    hider.Hide(false);
    EXPECT_TRUE(taskbar.BothHidden()) << "hiding again hides what the shell showed";
    EXPECT_EQ(hider.watchdogProcess.get(), firstWatchdog) << "one watchdog per hide";

    // What the dock does when the shell restarts: auto-hide again, no new read.
    SetSystemTaskbarAutoHide(true, hider.savedState, hider.stateSaved);
    EXPECT_EQ(appBar.reads, 1);
    EXPECT_EQ(appBar.writes, (std::vector<uint32_t>{ABS_AUTOHIDE, ABS_AUTOHIDE}));

    // The shell shows a taskbar again and its thread hangs: the periodic look
    // hides it with requests posted to that thread and returns at once.
    std::vector<UINT> placed;  // the flags of every window-position request
    // The previous setWindowPos is captured by value, so each call is recorded and then still
    // performed.
    SystemAppBarCalls().setWindowPos = [&, place = SystemAppBarCalls().setWindowPos](HWND w, HWND after, UINT flags) {
        placed.push_back(flags);
        return place(w, after, flags);
    };
    platform::UniqueHandle hung(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<int> shell{0};  // 1 shown and hung, 2 answering, 3 hidden and disabled
    // This thread owns a second pair of taskbar windows and blocks on hung without pumping
    // messages, so those windows cannot answer until the event is set.
    std::thread thread([&] {
        StandInTaskbar again;
        shell = 1;
        WaitForSingleObject(hung.get(), 10000);
        // MsgWaitForMultipleObjects with no handles returns 0 when input arrives; the loop stops
        // once both windows are hidden, or on a timeout.
        for (shell = 2; !again.BothHidden() && MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_ALLINPUT) == 0;)
            for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);
        shell = again.BothHidden() ? 3 : 2;
    });
    while (shell == 0) Sleep(1);
    // Both windows of the blocked thread are counted and the call returns while shell is still 1,
    // because the requests are only posted.
    EXPECT_EQ(hider.HideShownTaskbars(), 2);
    EXPECT_EQ(shell, 1) << "the look waited for the hung shell";
    SetEvent(hung.get());
    thread.join();
    EXPECT_EQ(shell, 3) << "hidden and disabled once the shell answered";
    const UINT flags = SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_ASYNCWINDOWPOS;
    // Exactly one request per window, each with SWP_ASYNCWINDOWPOS.
    EXPECT_EQ(placed, (std::vector<UINT>{flags, flags}));

    hider.Restore();
    // Only the low two bits of the saved 7 are written back: 7 & 3 = 3.
    EXPECT_EQ(appBar.writes.back(), 3u) << "the saved 7 goes back as its low two bits";
    EXPECT_TRUE(taskbar.BothShown());
    // Restore waits for the watchdog, closes it and leaves the handle null.
    EXPECT_EQ(hider.watchdogProcess.get(), nullptr) << "waited for and closed";
    EXPECT_FALSE(IsTaskbarRehideActive());
}

// The shell's windows answer in their own time, and a message sent to the dock
// meanwhile runs inside the hide: here the session ends while the secondary
// taskbar is being hidden.
TEST_F(HiderTest, ARestoreAskedForDuringTheHideHasTheLastWord) {
    FakeAppBar appBar(1);
    // These are static because the lambda must have no captures to convert to a WNDPROC.
    static TaskbarHider* nested = nullptr;
    static WNDPROC standIn = nullptr;
    nested = &hider;
    // The original procedure is kept so that calls can be forwarded to it and it can be put back
    // afterwards.
    standIn = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(taskbar.secondary, GWLP_WNDPROC));
    auto restoreWhileHiding = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_WINDOWPOSCHANGING && nested &&
            (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_HIDEWINDOW)) {
            // exchange clears nested first, so Restore runs once even though hiding the window
            // sends further position messages.
            std::exchange(nested, nullptr)->Restore();
        }
        return CallWindowProcW(standIn, hwnd, message, wParam, lParam);
    };
    SetWindowLongPtrW(taskbar.secondary, GWLP_WNDPROC,
                      reinterpret_cast<LONG_PTR>(static_cast<WNDPROC>(restoreWhileHiding)));
    hider.Hide(true);
    // The original procedure is put back before the checks, so no later message reaches the
    // lambda.
    SetWindowLongPtrW(taskbar.secondary, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(standIn));
    EXPECT_EQ(nested, nullptr) << "the restore was asked for";
    EXPECT_TRUE(taskbar.BothShown());
    EXPECT_FALSE(hider.IsHiding());
    EXPECT_FALSE(IsTaskbarRehideActive());
    EXPECT_EQ(hider.rehideHook, nullptr);
    EXPECT_EQ(hider.watchdogProcess.get(), nullptr);
    // The nested Restore's write of the saved 1 is the last one; the hide that was already under
    // way did not write auto-hide after it.
    EXPECT_EQ(appBar.writes.back(), 1u);
}

// With no hide, no state was ever read, so nothing is written.
TEST_F(HiderTest, RestoreWithoutAHideWritesNoStateButShowsTheWindows) {
    FakeAppBar appBar(1);
    HideTaskbarWindow(taskbar.primary);
    HideTaskbarWindow(taskbar.secondary);
    hider.Restore();
    EXPECT_TRUE(appBar.writes.empty()) << "a state never read is not the user's";
    EXPECT_EQ(appBar.reads, 0);
    EXPECT_TRUE(taskbar.BothShown());
}

TEST_F(HiderTest, TheRestoreGivesBackWhatTheHideTookAndNothingElse) {
    FakeAppBar appBar(0);
    // The primary is hidden and disabled, the secondary only hidden; after a hide and a restore
    // the test expects the first shown again and the second left hidden.
    ShowWindow(taskbar.primary, SW_HIDE);  // left hidden and disabled by a run killed with its watchdog
    EnableWindow(taskbar.primary, FALSE);
    ShowWindow(taskbar.secondary, SW_HIDE);
    HWND another = CreateWindowExW(0, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
    hider.Hide(true);
    // The secondary was already hidden, so the hide neither disabled it nor later shows it.
    EXPECT_TRUE(IsWindowEnabled(taskbar.secondary)) << "the hide left it alone";
    ShowWindow(another, SW_SHOWNOACTIVATE);
    // Only the newly shown window counts; the two windows already hidden are not counted again.
    EXPECT_EQ(hider.HideShownTaskbars(), 1);
    hider.Restore();
    EXPECT_TRUE(StandInTaskbar::Shown(taskbar.primary) && StandInTaskbar::Shown(another));
    EXPECT_FALSE(IsWindowVisible(taskbar.secondary)) << "another program's hide stands";
    DestroyWindow(another);
}

// RestoreSystemTaskbarsAtStartup writes back the 2 this process read; the closing Restore tidies
// up the hider's own state.
TEST_F(HiderTest, TheCrashPathWritesBackTheStateThisProcessSaved) {
    FakeAppBar appBar(2);
    hider.Hide(true);
    RestoreSystemTaskbarsAtStartup(0);
    EXPECT_EQ(appBar.writes.back(), 2u);
    EXPECT_TRUE(taskbar.BothShown());
    EXPECT_FALSE(IsTaskbarRehideActive());
    hider.Restore();
}

TEST_F(HiderTest, AWatchdogOfAnEarlierHideDoesNotCancelTheNextOne) {
    FakeAppBar appBar(0);
    // An earlier watchdog still holds this process's cancel event, signalled.
    HANDLE stale = CreateEventW(nullptr, TRUE, TRUE, WatchdogCancelEventName(GetCurrentProcessId()).c_str());
    ASSERT_NE(stale, nullptr);
    hider.Hide(true);
    ASSERT_NE(hider.watchdogProcess.get(), nullptr);
    // Still running after a second, so the old signal was not taken as a cancel.
    EXPECT_EQ(WaitForSingleObject(hider.watchdogProcess.get(), 1000), static_cast<DWORD>(WAIT_TIMEOUT))
        << "the new watchdog keeps watching";
    HANDLE watchdog = nullptr;
    // Restore closes the hider's handle, so a duplicate is needed to wait for the watchdog
    // afterwards.
    DuplicateHandle(GetCurrentProcess(), hider.watchdogProcess.get(), GetCurrentProcess(), &watchdog, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    hider.Restore();
    EXPECT_EQ(WaitForSingleObject(watchdog, 5000), WAIT_OBJECT_0) << "the cancel ends it";
    CloseHandle(watchdog);
    CloseHandle(stale);
}

// With no taskbar found, the state cannot be read and the watchdog is started with 0.
TEST_F(HiderTest, AWatchdogOfASlowShellIsRenewedOnceTheTaskbarsStateIsRead) {
    FakeAppBar appBar(1);
    SystemAppBarCalls().findTaskbar = [] { return HWND{}; };  // the shell has no taskbar yet
    hider.Hide(true);
    ASSERT_TRUE(StillRunning(hider.watchdogProcess.get()));
    EXPECT_EQ(hider.watchdogState, 0u);
    HANDLE stale = nullptr;
    // Only SYNCHRONIZE is needed, enough to wait for the old watchdog to exit.
    DuplicateHandle(GetCurrentProcess(), hider.watchdogProcess.get(), GetCurrentProcess(), &stale, SYNCHRONIZE, FALSE, 0);

    // The taskbar comes up ("TaskbarCreated"): auto-hide again, which reads the user's state.
    SystemAppBarCalls().findTaskbar = [&] { return taskbar.primary; };
    SetSystemTaskbarAutoHide(true, hider.savedState, hider.stateSaved);
    // Now that the state 1 has been read, a watchdog carrying 1 replaces the one that carried 0.
    hider.RenewStaleWatchdog();
    EXPECT_EQ(hider.watchdogState, 1u);
    EXPECT_TRUE(StillRunning(hider.watchdogProcess.get()));
    EXPECT_EQ(WaitForSingleObject(stale, 5000), WAIT_OBJECT_0) << "the copy carrying 0 is gone";
    CloseHandle(stale);
}

// The taskbar is shown again while the worker has already taken its disable
// from the queue: the window shown again ends up enabled.
TEST(TaskbarDisable, AShowAfterTheWorkerTookTheDisableLeavesTheWindowEnabled) {
    // The events live in a shared_ptr captured by value, so the installed call keeps them alive
    // for as long as it is held.
    auto events = std::make_shared<std::array<platform::UniqueHandle, 4>>();  // taken, go, enabled again, done
    for (auto& event : *events) event.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const AppBarCalls saved = SystemAppBarCalls();
    SystemAppBarCalls().enableWindow = [events](HWND window, BOOL enable) {
        // SignalObjectAndWait reports "taken" and blocks until "go" in one step, which fixes the
        // moment between taking the disable and performing it.
        if (!enable) SignalObjectAndWait((*events)[0].get(), (*events)[1].get(), 10000, FALSE);
        const BOOL result = EnableWindow(window, enable);
        if (enable) SetEvent((*events)[2].get());
        return result;
    };
    std::atomic<HWND> primary{nullptr};
    std::thread shell([&] {  // the shell's windows answer from their own thread
        StandInTaskbar taskbar;
        primary = taskbar.primary;
        // Messages are pumped while input arrives; the loop ends when done is signalled or after
        // 20 s with no input.
        for (HANDLE done = (*events)[3].get();
             MsgWaitForMultipleObjects(1, &done, FALSE, 20000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1;)
            for (MSG msg; PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);) DispatchMessageW(&msg);
    });
    while (!primary) Sleep(1);
    HideTaskbarWindow(primary);
    ASSERT_EQ(WaitForSingleObject((*events)[0].get(), 10000), WAIT_OBJECT_0);
    // The show happens while the disable is held; once released, the disable must be followed by
    // an enable.
    ShowSystemTaskbars(true);
    SetEvent((*events)[1].get());
    EXPECT_EQ(WaitForSingleObject((*events)[2].get(), 10000), WAIT_OBJECT_0) << "never enabled again";
    EXPECT_TRUE(IsWindowEnabled(primary));
    SetEvent((*events)[3].get());
    shell.join();
    // The saved table is put back so that later tests use the real calls.
    SystemAppBarCalls() = saved;
}

// The path is quoted, --debug-log comes before --watchdog, then the process id, the saved state
// and a cancel event name built from the id.
TEST(WatchdogCommandLine, CarriesTheSavedStateAndTheCancelEvent) {
    EXPECT_EQ(BuildWatchdogCommandLine(L"C:\\a b\\vantreel.exe", 1234, 1),
              L"\"C:\\a b\\vantreel.exe\" --watchdog 1234 1 Local\\Vantreel_WatchdogCancel_1234");
    EXPECT_EQ(BuildWatchdogCommandLine(L"C:\\v.exe", 7, 0, true),
              L"\"C:\\v.exe\" --debug-log --watchdog 7 0 Local\\Vantreel_WatchdogCancel_7");
}

// OnWinEvent is called directly: it acts only while rehiding is active, only for the whole window
// (OBJID_WINDOW, CHILDID_SELF), only for show or move events and only on taskbar windows.
TEST_F(HiderTest, TheRehideHookHidesOnlyTaskbarsThatShowOrMoveWhileHiding) {
    HWND other = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    auto event = [](DWORD id, HWND window, LONG object = OBJID_WINDOW, LONG child = CHILDID_SELF) {
        TaskbarHider::OnWinEvent(nullptr, id, window, object, child, 0, 0);
    };
    SetTaskbarRehideActive(false);
    event(EVENT_OBJECT_SHOW, taskbar.primary);
    EXPECT_TRUE(StandInTaskbar::Shown(taskbar.primary)) << "not hiding";

    SetTaskbarRehideActive(true);
    event(EVENT_OBJECT_HIDE, taskbar.primary);
    event(EVENT_OBJECT_SHOW, taskbar.primary, OBJID_CLIENT);
    event(EVENT_OBJECT_SHOW, taskbar.primary, OBJID_WINDOW, 1);
    event(EVENT_OBJECT_SHOW, other);
    EXPECT_TRUE(StandInTaskbar::Shown(taskbar.primary));
    EXPECT_TRUE(IsWindowVisible(other));

    event(EVENT_OBJECT_SHOW, taskbar.primary);
    event(EVENT_OBJECT_LOCATIONCHANGE, taskbar.secondary);
    EXPECT_TRUE(taskbar.BothHidden());
    SetTaskbarRehideActive(false);
    DestroyWindow(other);
}

TEST_F(HiderTest, TheEdgeGuardLiesOnTheMonitorsBottomEdgeWhileHidingAndNeverActivates) {
    FakeAppBar appBar(0);
    hider.edgeGuard = CreateEdgeGuardWindow(GetModuleHandleW(nullptr));
    ASSERT_NE(hider.edgeGuard, nullptr);
    HWND guard = hider.edgeGuard;
    // WM_MOUSEACTIVATE returns MA_NOACTIVATE so a click never activates the guard; the mouse
    // messages listed are consumed with 0, and hit-testing is left to the default.
    EXPECT_EQ(EdgeGuardWndProc(guard, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
    for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP}) {
        EXPECT_EQ(EdgeGuardWndProc(guard, message, 0, 0), 0) << message;
    }
    EXPECT_EQ(EdgeGuardWndProc(guard, WM_NCHITTEST, 0, MAKELPARAM(0, 0)), DefWindowProcW(guard, WM_NCHITTEST, 0, 0));

    hider.UpdateEdgeGuard();
    EXPECT_FALSE(IsWindowVisible(guard)) << "not hiding";
    hider.Hide(true);
    ASSERT_TRUE(IsWindowVisible(guard));
    RECT r = {};
    GetWindowRect(guard, &r);
    // The guard is a two-pixel strip along the bottom of the primary screen: on 1920x1080 it
    // covers (0,1078) to (1920,1080).
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, height - 2);
    EXPECT_EQ(r.right, width);
    EXPECT_EQ(r.bottom, height);
    EXPECT_TRUE(GetWindowLongW(guard, GWL_EXSTYLE) & WS_EX_TOPMOST);

    // The guard is hidden while fullscreenSuppressed is set and comes back when it is cleared.
    hider.fullscreenSuppressed = true;
    hider.UpdateEdgeGuard();
    EXPECT_FALSE(IsWindowVisible(guard)) << "no guard over a full-screen window";
    hider.fullscreenSuppressed = false;
    hider.UpdateEdgeGuard();
    EXPECT_TRUE(IsWindowVisible(guard));
    hider.Restore();
    EXPECT_FALSE(IsWindowVisible(guard));
}

namespace {

// Counts running processes whose executable name matches, ignoring case.
int CopiesOf(const wchar_t* exeName) {
    int count = 0;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL ok = Process32FirstW(snapshot, &entry); ok; ok = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, exeName) == 0) ++count;
    }
    CloseHandle(snapshot);
    return count;
}

}  // namespace

TEST_F(HiderTest, AWatchdogStartedEarlyServesTheFirstHideAndEndsWithARestoreWithoutOne) {
    FakeAppBar appBar(1);
    // The early start reads the state once, and the first hide uses it without reading again.
    hider.StartWatchdogEarly();
    hider.Hide(true);
    EXPECT_EQ(appBar.reads, 1) << "the first hide keeps the state read by the early start";
    EXPECT_TRUE(StillRunning(hider.watchdogProcess.get()));
    hider.Restore();
    EXPECT_EQ(appBar.writes.back(), 1u);

    // The dock ends (a close, the setting turned off, --restore-taskbar) before
    // its first hide and before the watchdog watches: the restore does not wait
    // for it (this one never watches), and ends it.
    hider.watchdogProgram = BinDir() + L"\\tracked_window_gui.exe";
    hider.StartWatchdogEarly();
    while (hider.WatchdogStarting() && CopiesOf(L"tracked_window_gui.exe") == 0) Sleep(10);
    const ULONGLONG before = GetTickCount64();
    hider.Restore();
    // Restore must return within 5 s rather than wait for this copy to watch, and within 5 s more
    // the copy must be gone.
    EXPECT_LT(GetTickCount64() - before, 5000u) << "the restore waited for the watchdog to watch";
    ULONGLONG end = GetTickCount64() + 5000;
    while (CopiesOf(L"tracked_window_gui.exe") > 0 && GetTickCount64() < end) Sleep(50);
    EXPECT_EQ(CopiesOf(L"tracked_window_gui.exe"), 0) << "a watchdog started early outlived the restore";
}

// The spawner is killed at 300, 370 and 440 ms while it is starting copies; exit code 1 shows the
// TerminateProcess here ended it, and no copy may remain within 5 s.
TEST(WatchdogStart, AKillDuringTheStartLeavesNoCopyThatNeverRuns) {
    ASSERT_EQ(CopiesOf(L"spawn_loop.exe"), 0);
    for (int trial = 0; trial < 3; ++trial) {
        std::wstring exe = BinDir() + L"\\spawn_loop.exe";
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION spawner = {};
        ASSERT_TRUE(CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                                   nullptr, nullptr, &startup, &spawner));
        Sleep(300 + 70 * trial);  // it is starting copies back to back by now
        TerminateProcess(spawner.hProcess, 1);
        WaitForSingleObject(spawner.hProcess, 5000);
        DWORD code = 0;
        GetExitCodeProcess(spawner.hProcess, &code);
        CloseHandle(spawner.hThread);
        CloseHandle(spawner.hProcess);
        ASSERT_EQ(code, 1u) << "the spawner ran until the kill";
        ULONGLONG end = GetTickCount64() + 5000;
        while (CopiesOf(L"spawn_loop.exe") > 0 && GetTickCount64() < end) Sleep(50);
        EXPECT_EQ(CopiesOf(L"spawn_loop.exe"), 0) << "trial " << trial << ": a copy whose start was cut short";
    }
}
