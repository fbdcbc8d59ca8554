/*
 * Closes the processes behind a tray icon. It takes a process snapshot, finds the icon's
 * application processes and widens them to their process tree. It drops this program's own process
 * and any shell process, then posts WM_CLOSE to the remaining processes' ordinary top-level
 * windows. It then polls for a short grace period and terminates whatever still runs, checking
 * each process against the snapshot first. TrayCloseAsync runs the same steps on a detached
 * thread, or on the caller's thread when none starts.
 */
#include "system/tray/TrayClose.h"
#include "platform/ExceptionGuard.h"

#include <algorithm>
#include <iterator>
#include <system_error>
#include <vector>

#include "platform/DetachedThread.h"
#include "platform/Log.h"
#include "platform/ProcessImagePath.h"
#include "platform/UniqueHandle.h"
#include "config/PathText.h"
#include "system/tray/TrayActions.h"
#include "system/tray/TrayProcessTree.h"
#include "system/tray/TrayProcesses.h"

namespace {

// Twenty checks 40 ms apart give the windows about 800 ms after WM_CLOSE before anything is
// forced.
constexpr int kCloseChecks = 20;
constexpr DWORD kCloseCheckMs = 40;
constexpr DWORD kTerminateWaitMs = 500;

// `pids` points at TrayClose's set for the length of one EnumWindows call; `posted` counts the
// windows sent WM_CLOSE.
struct CloseState {
    const std::unordered_set<uint32_t>* pids;
    int posted = 0;
};

// Always returns TRUE so every top-level window is visited; windows of other processes, unreadable
// classes and helper classes are passed over.
BOOL CALLBACK PostCloseToWindowProc(HWND window, LPARAM lp) {
    auto* state = reinterpret_cast<CloseState*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (!state->pids->count(pid)) return TRUE;
    wchar_t cls[128] = {};
    int length = GetClassNameW(window, cls, static_cast<int>(std::size(cls)));
    if (length <= 0 || IsHelperWindowClass(std::wstring_view(cls, static_cast<size_t>(length)))) return TRUE;
    PostMessageW(window, WM_CLOSE, 0, 0);
    ++state->posted;
    return TRUE;
}

bool AllStopped(const std::unordered_set<uint32_t>& pids) {
    return std::none_of(pids.begin(), pids.end(), [](uint32_t pid) { return IsProcessRunning(pid); });
}

// The opened process is still the one the snapshot saw: same image, same start.
bool IsSameProcess(HANDLE process, const ProcessTreeEntry& entry) {
    const std::wstring path = platform::ImagePathOfProcess(process);
    if (path.empty() || NormalizePathKey(path) != NormalizePathKey(entry.imagePath)) return false;
    // A creation time of 0 means the snapshot had none, so the image path alone decides; otherwise
    // a reused pid with the same image is still told apart.
    return entry.creationTime == 0 || ProcessCreationTime(process) == entry.creationTime;
}

}  // namespace

void TrayClose(const TrayIconInfo& icon) {
    std::wstring resolved = ResolveTrayExePath(icon.exePath, icon.displayName);
    std::vector<ProcessTreeEntry> snapshot = SnapshotProcessTree();
    std::unordered_set<uint32_t> targets = TrayAppProcesses(snapshot, icon.exePath, resolved);
    if (targets.empty()) return;

    std::unordered_set<uint32_t> set = ExpandProcessTree(targets, snapshot);
    // Removed so that closing a tree that contains this program never ends the bar itself.
    set.erase(GetCurrentProcessId());
    for (const ProcessTreeEntry& entry : snapshot) {
        if (set.count(entry.pid) && IsShellProcess(NormalizePathKey(entry.imagePath))) set.erase(entry.pid);
    }
    if (set.empty()) return;

    CloseState close{&set, 0};
    EnumWindows(PostCloseToWindowProc, reinterpret_cast<LPARAM>(&close));
    // With no window posted there is nothing to wait for, so termination follows at once.
    if (close.posted > 0) {
        for (int check = 0; check < kCloseChecks; ++check) {
            if (AllStopped(set)) {
                LogMessage(L"TrayClose: %s exited after WM_CLOSE (%d windows posted)", icon.key.c_str(), close.posted);
                return;
            }
            Sleep(kCloseCheckMs);
        }
    }

    std::vector<uint32_t> survivors;
    for (uint32_t pid : set) {
        if (IsProcessRunning(pid)) survivors.push_back(pid);
    }
    std::sort(survivors.begin(), survivors.end(), CompareProcessDepth(snapshot));

    int forced = 0;
    for (uint32_t pid : survivors) {
        const platform::UniqueHandle owner(
            OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
        const HANDLE process = owner.get();
        if (!owner) {
            LogMessage(L"TrayClose: %s pid=%lu cannot be terminated (err=%lu)", icon.key.c_str(),
                       static_cast<unsigned long>(pid), GetLastError());
            continue;
        }
        auto entry =
            std::find_if(snapshot.begin(), snapshot.end(), [pid](const ProcessTreeEntry& e) { return e.pid == pid; });
        // A pid missing from the snapshot, or with an empty image path, is terminated without the
        // identity check.
        if (entry != snapshot.end() && !entry->imagePath.empty() && !IsSameProcess(process, *entry)) continue;
        if (TerminateProcess(process, 0)) {
            ++forced;
            WaitForSingleObject(process, kTerminateWaitMs);
        } else {
            DWORD error = GetLastError();
            // A refused terminate still counts as forced when the process has exited by then.
            if (IsProcessRunning(pid)) {
                LogMessage(L"TrayClose: %s pid=%lu TerminateProcess failed (err=%lu)", icon.key.c_str(),
                           static_cast<unsigned long>(pid), error);
            } else {
                ++forced;
            }
        }
    }

    // Counted over the whole set, not just the survivors.
    int stillRunning = static_cast<int>(std::count_if(set.begin(), set.end(), IsProcessRunning));
    LogMessage(L"TrayClose: %s forced %d of %llu process(es) (windows posted=%d, still running=%d)", icon.key.c_str(),
               forced, static_cast<unsigned long long>(survivors.size()), close.posted, stillRunning);
}

void TrayCloseAsync(const TrayIconInfo& icon) {
    TrayCloseAsync(icon, [](std::function<void()> body) {
        try {
            platform::StartDetachedThread(std::move(body));
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    });
}

void TrayCloseAsync(const TrayIconInfo& icon, const TrayThreadStarter& startThread) {
    // An exception leaving the thread would end the process; the monitor's
    // next pass shows what the close did anyway.
    const bool started = startThread([copy = icon] {
        try {
            TrayClose(copy);
        } catch (...) {
            platform::LogCaughtException(L"TrayCloseAsync");
        }
    });
    // The close then blocks the caller, for up to the grace period plus 500 ms per terminated
    // process.
    if (!started) TrayClose(icon);
}
