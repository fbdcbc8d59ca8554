#pragma once
// The tray monitor: a thread of its own that mirrors the notification area about
// once a second and publishes the icon list; the UI thread only takes copies.
//
// A pass is a pure function of its sources (TraySources), so the decisions it
// makes (merging the sources, dropping icons whose owner or registration went,
// suppressing icons the user just quit, what it logs) can be run on recorded
// answers; the thread only loops, waits and pumps its messages.

#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/UiAutomation.h"
#include "system/tray/TrayIconInfo.h"
#include "system/tray/TrayProcesses.h"
#include "system/tray/TraySettingRecords.h"
#include "system/tray/TrayWindowProbe.h"

struct TraySources {
    std::function<bool(std::vector<TrayIconInfo>&)> readLegacy;  // false: no classic toolbars
    std::function<std::vector<NotifyIconSetting>(const RunningExeMap&)> readSettings;
    std::function<bool(std::vector<UiaNotifyItem>&)> collectUia;  // false: no usable automation view
    std::function<void(const std::unordered_set<uint32_t>&, PidWindowMap&)> probe;
    std::function<RunningExeMap()> snapshot;
    std::function<HRESULT(HWND, uint32_t, RECT&)> iconRect;  // Shell_NotifyIconGetRect
    // Whether the window still exists. The system's answers from the pass's own
    // toolbar read where it has one: the pass's first call (the window list, or
    // the snapshot without one) forgets them.
    std::function<bool(HWND)> isWindow;
    std::function<uint64_t()> tickCount;
    std::function<void(const std::wstring&)> log;
    // The top-level windows, in any order; empty function: every pass is made whole.
    std::function<std::vector<HWND>()> windowList;
};

// The system's own sources; automation may be null.
TraySources SystemTraySources(uia::IUIAutomation* automation);

// The published list and the waiters on it, and the keys forgotten lately, each
// with its serial number, so a pass publishes none forgotten after it filtered.
struct TrayState {
    std::mutex mutex;
    std::condition_variable published;
    std::vector<TrayIconInfo> icons;
    uint64_t forgetSerial = 0;
    std::unordered_map<std::wstring, uint64_t> forgotten;
};

// Keys of applications the user just quit, each with its deadline in ticks.
struct TraySuppression {
    std::mutex mutex;
    std::unordered_map<std::wstring, uint64_t> deadlines;
};

// What a pass's result follows from besides the icons' own registrations: the
// top-level windows (sorted), and the windows that own the icons it published.
// A process that comes or goes without a top-level window of its own can only
// have an icon through a message-only window: the owners catch it going, and
// the next whole pass its coming, as it does the going of an icon that was
// matched by name alone, with no owner window. So a skipped pass takes no
// process snapshot, which is the costliest read of an idle pass.
struct TrayPassInputs {
    std::vector<HWND> windows;
    std::vector<HWND> owners;
};

// What the monitor thread keeps from pass to pass.
struct TrayPassMemory {
    std::unordered_map<std::wstring, int> misses;
    std::wstring lastSummary;
    uint32_t passCount = 0;
    // The inputs of the last whole pass that succeeded, and the passes skipped since.
    bool inputsKept = false;
    TrayPassInputs inputs;
    uint32_t skippedInRow = 0;
};

// Whether a pass over these top-level windows may leave the published list as
// the last whole pass made it: the windows and the icons' owners stand, it
// left no icon waiting on a second miss and no quit application waiting out
// its suppression, nothing was forgotten since, and a whole pass came lately
// enough to see an icon that a running window added or removed, which changes
// no window.
bool TrayPassMaySkip(const TrayPassMemory& memory, const std::vector<HWND>& windows, bool forgottenSince,
                     bool suppressing, const std::function<bool(HWND)>& isWindow);

// The process-wide state; created once on first use and never destroyed, since
// the monitor thread keeps running while the process exits.
TrayState& GlobalTrayState();
TraySuppression& GlobalTraySuppression();

// Starts the monitor on the first call, then copies the published list. Never waits.
std::vector<TrayIconInfo> GetTrayIconsSnapshot();
// The once-only start that GetTrayIconsSnapshot uses.
void EnsureTrayMonitorStarted();

// Hides the key's icon at once and for 8000 ms while its executable runs.
void ForgetTrayIcon(const std::wstring& key);
void ForgetTrayIcon(TrayState& state, TraySuppression& suppression, const std::wstring& key, uint64_t now);

size_t CountHiddenTrayIcons(const std::vector<TrayIconInfo>& icons, const std::vector<std::wstring>& hiddenKeys);

// One collection from the sources, sorted.
std::vector<TrayIconInfo> CollectTrayIcons(const TraySources& sources, const RunningExeMap& running);

int CheckTrayIconAlive(const TrayIconInfo& icon, const RunningExeMap& running, const TraySources& sources);

void FilterSuppressedIcons(std::vector<TrayIconInfo>& icons, const RunningExeMap& running, TraySuppression& suppression,
                           uint64_t now);

bool TrayIconLess(const TrayIconInfo& a, const TrayIconInfo& b);
std::vector<TrayIconInfo> SortTrayIcons(std::vector<TrayIconInfo> icons);

// One pass: collect, drop, suppress, log and publish, or nothing when
// TrayPassMaySkip says its list would be the last. Returns whether the
// collection succeeded.
bool RunTrayPass(TrayPassMemory& memory, const TraySources& sources, TrayState& state, TraySuppression& suppression);
