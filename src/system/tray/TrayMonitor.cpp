/*
 * Runs a detached thread that every second, or sooner when input reaches its queue, runs a pass:
 * it takes the running processes, collects icons from the shell's classic toolbars or else from
 * the notify-icon settings matched against UI Automation items and probed windows, checks each
 * icon is still alive, drops suppressed and forgotten keys, and publishes the list into the global
 * TrayState under its mutex. Readers take copies through GetTrayIconsSnapshot, whose first call
 * starts the thread. ForgetTrayIcon removes an icon at once and keeps it out for a while; a serial
 * lets a pass already under way honour a forget that came after it read the state. A pass may be
 * skipped when the window list and published owners are unchanged.
 */
#include "system/tray/TrayMonitor.h"
#include "platform/ExceptionGuard.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdarg>
#include <iterator>
#include <memory>
#include <set>
#include <stdexcept>
#include <system_error>
#include <string_view>

#include "platform/DetachedThread.h"
#include "platform/Log.h"
#include "platform/TopLevelWindows.h"
#include "config/PathText.h"
#include "system/tray/TrayLegacyToolbars.h"
#include "system/tray/TrayNameCandidates.h"
#include "system/tray/TrayNaming.h"
#include "system/tray/TrayProcessCache.h"
#include "system/tray/TrayRegistrySettings.h"
#include "system/tray/TrayUiAutomation.h"

namespace {

// After a forget, the key stays out of published lists for this long, or until its executable
// leaves the running map, whichever comes first.
constexpr uint64_t kSuppressMs = 8000;
// The wait also ends when input arrives, so passes can come faster than this.
constexpr DWORD kPassIntervalMs = 1000;
// Counted over every pass, skipped ones too, so passes 0, 30, 60 and so on log their timing.
constexpr uint32_t kPassLogEvery = 30;
// A pass whose lists did not change is skipped at most this many times in a
// row: an icon added or removed by a window that stays shows within 5 s.
constexpr uint32_t kMostSkippedInRow = 4;

// Only A to Z are folded; any other code unit compares by value, so the order does not hang on the
// locale.
wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// Returns -1, 0 or 1; with an equal common prefix the shorter string comes first, so "ab" sorts
// before "abc".
int CompareNoCase(const std::wstring& a, const std::wstring& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        wchar_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Rectangles that only share an edge, where a.right equals b.left, do not count as overlapping.
bool StrictlyOverlap(const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Looks only at direct children of the taskbar; null when there is no taskbar or no child of that
// class, which makes the UI Automation read fail.
HWND FindTaskbarContentBridge() {
    HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!taskbar) return nullptr;
    for (HWND child = FindWindowExW(taskbar, nullptr, nullptr, nullptr); child;
         child = FindWindowExW(taskbar, child, nullptr, nullptr)) {
        wchar_t name[96] = {};
        GetClassNameW(child, name, static_cast<int>(std::size(name)));
        if (CompareNoCase(name, L"Windows.UI.Composition.DesktopWindowContentBridge") == 0) return child;
    }
    return nullptr;
}

using LocatedIcons = std::set<std::pair<HWND, uint32_t>>;

// One per notify-icon setting. registered means the shell returned a rectangle for one of its
// probed windows and ids; status 2 is the default once registered, raised to 1 by an overlapping
// UI Automation item.
struct IconMatch {
    int status = 0;  // 0 unmatched, 1 on the bar, 2 hidden
    bool registered = false;
    HWND ownerWindow = nullptr;
    uint32_t uID = 0;
    std::wstring itemName;
};

// At most 255 characters: a negative return means the text was cut, and the 255 characters written
// are kept.
std::wstring Format(const wchar_t* format, ...) {
    wchar_t buffer[256];
    va_list args;
    va_start(args, format);
    int n = _vsnwprintf(buffer, std::size(buffer) - 1, format, args);
    va_end(args);
    if (n < 0) n = static_cast<int>(std::size(buffer)) - 1;
    return std::wstring(buffer, static_cast<size_t>(n));
}

// Each wake-up drains the whole queue, so the next wait blocks again instead of returning at once
// for input already seen.
void TrayMonitorThread() {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Kept for the life of the process: the thread never ends.
    uia::IUIAutomation* automation = CreateUiAutomation();
    TraySources sources = SystemTraySources(automation);
    TrayPassMemory memory;
    for (;;) {
        RunTrayPass(memory, sources, GlobalTrayState(), GlobalTraySuppression());
        MsgWaitForMultipleObjectsEx(0, nullptr, kPassIntervalMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

// A thread that cannot start is logged and not retried, since the once flag is already spent.
void StartTrayMonitor() {
    try {
        platform::StartDetachedThread(TrayMonitorThread);
    } catch (const std::system_error&) {
        // Without the monitor the tray stays as it was last read.
        platform::LogCaughtException(L"StartTrayMonitor");
    }
}

}  // namespace

// The shared pointers give every copy of the returned sources the same process cache, settings
// watch and owner set.
TraySources SystemTraySources(uia::IUIAutomation* automation) {
    TraySources sources;
    // Kept from pass to pass by the sources (and their copies), which one thread uses.
    auto processes = std::make_shared<TrayProcessCache>();
    auto settings = std::make_shared<NotifyIconSettingsWatch>();
    // The owner windows the toolbar read of this pass found alive (each answered
    // for its process): the liveness check that follows in the same pass takes
    // that answer. Emptied as each pass begins, with its window list (or its
    // process list, for sources without one).
    auto liveOwners = std::make_shared<std::unordered_set<HWND>>();
    // Absent yields false, so the collection falls back to settings and UI Automation; Read yields
    // true even with no icons.
    sources.readLegacy = [processes, liveOwners](std::vector<TrayIconInfo>& icons) {
        // The owners' paths come from the pass's process list.
        const LegacyTrayRead read =
            ReadLegacyTrayToolbars(icons, [&processes](uint32_t pid) { return processes->ImagePath(pid); });
        // A busy shell is no empty tray: the pass fails and the list it published stays.
        if (read == LegacyTrayRead::Failed) throw std::runtime_error("tray toolbars did not answer");
        for (const TrayIconInfo& icon : icons) liveOwners->insert(icon.ownerWindow);
        return read == LegacyTrayRead::Read;
    };
    sources.readSettings = [settings](const RunningExeMap& running) { return settings->Read(running); };
    sources.collectUia = [automation](std::vector<UiaNotifyItem>& items) {
        HWND bridge = automation ? FindTaskbarContentBridge() : nullptr;
        return bridge != nullptr && CollectUiaNotifyItems(automation, bridge, items);
    };
    sources.probe = ProbeMessageWindows;
    sources.snapshot = [processes, liveOwners] {
        liveOwners->clear();
        return processes->Snapshot();
    };
    // Returns the shell's HRESULT; callers treat any failure as "not located", and E_NOTIMPL
    // specially when checking liveness.
    sources.iconRect = [](HWND window, uint32_t uid, RECT& rect) {
        NOTIFYICONIDENTIFIER id = {};
        id.cbSize = sizeof(id);
        id.hWnd = window;
        id.uID = uid;
        return Shell_NotifyIconGetRect(&id, &rect);
    };
    // A window the toolbar read vouched for this pass counts as alive without asking the system
    // again.
    sources.isWindow = [liveOwners](HWND window) {
        return liveOwners->count(window) != 0 || IsWindow(window) != FALSE;
    };
    sources.tickCount = [] { return GetTickCount64(); };
    sources.log = [](const std::wstring& line) { LogMessage(L"%s", line.c_str()); };
    sources.windowList = [liveOwners] {
        liveOwners->clear();
        return platform::TopLevelWindows();
    };
    return sources;
}

// Allocated and never deleted, so the object outlives static destruction and the monitor thread
// can still use it while the process exits.
TrayState& GlobalTrayState() {
    static auto* state = new TrayState;
    return *state;
}

TraySuppression& GlobalTraySuppression() {
    static auto* suppression = new TraySuppression;
    return *suppression;
}

// Concurrent first callers start only one thread.
void EnsureTrayMonitorStarted() {
    static std::once_flag started;
    std::call_once(started, StartTrayMonitor);
}

std::vector<TrayIconInfo> GetTrayIconsSnapshot() {
    EnsureTrayMonitorStarted();
    TrayState& state = GlobalTrayState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.icons;
}

void ForgetTrayIcon(const std::wstring& key) {
    ForgetTrayIcon(GlobalTrayState(), GlobalTraySuppression(), key, GetTickCount64());
}

// An empty key is ignored. The two mutexes are taken one after the other, never together. The
// serial lets a pass that read an older serial still strip this key before publishing.
void ForgetTrayIcon(TrayState& state, TraySuppression& suppression, const std::wstring& key, uint64_t now) {
    if (key.empty()) return;
    std::wstring normalized = NormalizePathKey(key);
    {
        std::lock_guard<std::mutex> lock(suppression.mutex);
        suppression.deadlines[normalized] = now + kSuppressMs;
    }
    std::lock_guard<std::mutex> lock(state.mutex);
    state.forgotten[normalized] = ++state.forgetSerial;
    state.icons.erase(std::remove_if(state.icons.begin(), state.icons.end(),
                                     [&](const TrayIconInfo& icon) { return icon.key == normalized; }),
                      state.icons.end());
}

// Both sides are normalised, so keys that differ only in form still count.
size_t CountHiddenTrayIcons(const std::vector<TrayIconInfo>& icons, const std::vector<std::wstring>& hiddenKeys) {
    if (icons.empty() || hiddenKeys.empty()) return 0;
    std::unordered_set<std::wstring> hidden;
    for (const std::wstring& key : hiddenKeys) hidden.insert(NormalizePathKey(key));
    return static_cast<size_t>(std::count_if(icons.begin(), icons.end(), [&](const TrayIconInfo& icon) {
        return hidden.count(NormalizePathKey(icon.key)) != 0;
    }));
}

// Icons on the bar come before hidden ones, then by display name ignoring ASCII case, then by key,
// so sorting is deterministic for distinct keys.
bool TrayIconLess(const TrayIconInfo& a, const TrayIconInfo& b) {
    if ((a.onBar != 0) != (b.onBar != 0)) return a.onBar != 0;
    int byName = CompareNoCase(a.displayName, b.displayName);
    if (byName != 0) return byName < 0;
    return CompareNoCase(a.key, b.key) < 0;
}

std::vector<TrayIconInfo> SortTrayIcons(std::vector<TrayIconInfo> icons) {
    std::sort(icons.begin(), icons.end(), TrayIconLess);
    return icons;
}

namespace {

// One collection; located gets the owner window and id of each icon whose
// rectangle the collection found.
std::vector<TrayIconInfo> CollectLocatedTrayIcons(const TraySources& sources, const RunningExeMap& running,
                                                  LocatedIcons& located) {
    // Classic toolbars, when present, are the whole answer; a throw from readLegacy ends the
    // collection and fails the pass.
    std::vector<TrayIconInfo> legacy;
    if (sources.readLegacy(legacy)) return SortTrayIcons(std::move(legacy));

    std::vector<NotifyIconSetting> settings = sources.readSettings(running);
    if (settings.empty()) return {};

    std::vector<UiaNotifyItem> items;
    bool uiaOk = sources.collectUia(items);
    // With UI Automation failed, no item is matched and the status comes from the setting's
    // promoted flag below.
    if (!uiaOk) items.clear();

    std::unordered_set<uint32_t> pids;
    for (const NotifyIconSetting& setting : settings) pids.insert(setting.pids.begin(), setting.pids.end());
    PidWindowMap candidates;
    sources.probe(pids, candidates);

    // For each setting, the first window and id the shell locates register it as hidden; then the
    // first untaken item overlapping that rectangle marks it on the bar and ends the search. An
    // item is taken once, so two settings never share one.
    std::vector<IconMatch> matches(settings.size());
    for (size_t s = 0; s < settings.size(); ++s) {
        const NotifyIconSetting& setting = settings[s];
        IconMatch& match = matches[s];
        for (uint32_t pid : setting.pids) {
            auto windows = candidates.find(pid);
            if (windows == candidates.end()) continue;
            for (HWND window : windows->second) {
                for (uint32_t uid : setting.uids) {
                    RECT rect = {};
                    if (FAILED(sources.iconRect(window, uid, rect))) continue;
                    if (!match.registered) {
                        match.registered = true;
                        match.status = 2;
                        match.ownerWindow = window;
                        match.uID = uid;
                        located.insert({window, uid});
                    }
                    for (UiaNotifyItem& item : items) {
                        if (item.taken || !StrictlyOverlap(item.rect, rect)) continue;
                        item.taken = true;
                        match.status = 1;
                        match.itemName = item.name;
                        break;
                    }
                }
                if (match.status == 1) break;
            }
            if (match.status == 1) break;
        }
        // Example: a registered setting with promoted set shows on the bar; without it, hidden.
        if (match.registered && !uiaOk) match.status = setting.promoted ? 1 : 2;
    }

    // Settings the shell never located can still match a remaining item by name; they keep a null
    // owner window, so the liveness check only asks whether their executable runs.
    if (uiaOk) {
        for (size_t s = 0; s < settings.size(); ++s) {
            if (matches[s].registered) continue;
            std::vector<std::wstring> names = GetTrayNameCandidates(settings[s]);
            for (UiaNotifyItem& item : items) {
                if (item.taken || !MatchTrayName(item.name, names)) continue;
                item.taken = true;
                matches[s].status = 1;
                matches[s].itemName = item.name;
                break;
            }
        }
    }

    std::vector<TrayIconInfo> icons;
    for (size_t s = 0; s < settings.size(); ++s) {
        const IconMatch& match = matches[s];
        if (match.status == 0) continue;
        const NotifyIconSetting& setting = settings[s];
        TrayIconInfo icon;
        icon.key = setting.key;
        icon.exePath = setting.exePath;
        // The first process of the setting stands for it; with none the pid is 0.
        icon.pid = setting.pids.empty() ? 0 : setting.pids.front();
        icon.onBar = match.status == 1 ? 1 : 0;
        // The item's name is used only for an icon matched on the bar with a non-empty name;
        // otherwise the setting's own name.
        icon.displayName = match.status == 1 && !match.itemName.empty()
                               ? MakeTrayDisplayName(match.itemName, setting.exePath)
                               : setting.displayName;
        icon.ownerWindow = match.ownerWindow;
        icon.uID = match.uID;
        icons.push_back(std::move(icon));
    }
    return SortTrayIcons(std::move(icons));
}

}  // namespace

std::vector<TrayIconInfo> CollectTrayIcons(const TraySources& sources, const RunningExeMap& running) {
    LocatedIcons located;
    return CollectLocatedTrayIcons(sources, running, located);
}

// Returns 0 when alive, 1 when the window lives but the shell cannot locate the icon, and 2 when
// the executable or owner window is gone.
int CheckTrayIconAlive(const TrayIconInfo& icon, const RunningExeMap& running, const TraySources& sources) {
    if (running.find(icon.key) == running.end()) return 2;
    if (!icon.ownerWindow) return 0;
    if (!sources.isWindow(icon.ownerWindow)) return 2;
    RECT rect = {};
    HRESULT hr = sources.iconRect(icon.ownerWindow, icon.uID, rect);
    // A platform that cannot locate icons at all says E_NOTIMPL for every one;
    // that tells nothing about this icon, which stays while its window lives.
    if (hr == E_NOTIMPL) return 0;
    return FAILED(hr) ? 1 : 0;
}

// These sources' owner set is filled only by their readLegacy, which is never called here, so
// isWindow falls through to IsWindow.
int TrayIconInfo::CheckAlive(const RunningExeMap& running) const {
    static const TraySources* system = new TraySources(SystemTraySources(nullptr));
    return CheckTrayIconAlive(*this, running, *system);
}

// Deadlines that passed or whose executable no longer runs are pruned first. Example: a forget at
// 1000 ms gives 9000; a call at 9000 drops the entry and lets the icon back.
void FilterSuppressedIcons(std::vector<TrayIconInfo>& icons, const RunningExeMap& running, TraySuppression& suppression,
                           uint64_t now) {
    std::lock_guard<std::mutex> lock(suppression.mutex);
    if (suppression.deadlines.empty()) return;
    for (auto it = suppression.deadlines.begin(); it != suppression.deadlines.end();) {
        if (running.find(it->first) == running.end() || it->second <= now) {
            it = suppression.deadlines.erase(it);
        } else {
            ++it;
        }
    }
    if (suppression.deadlines.empty()) return;
    icons.erase(std::remove_if(icons.begin(), icons.end(),
                               [&](const TrayIconInfo& icon) { return suppression.deadlines.count(icon.key) != 0; }),
                icons.end());
}

// Every condition must hold: inputs kept from a successful pass, fewer than four skips in a row,
// no pending misses, forgets or suppression, the same sorted window list, and every published
// owner window still alive.
bool TrayPassMaySkip(const TrayPassMemory& memory, const std::vector<HWND>& windows, bool forgottenSince,
                     bool suppressing, const std::function<bool(HWND)>& isWindow) {
    return memory.inputsKept && memory.skippedInRow < kMostSkippedInRow && memory.misses.empty() && !forgottenSince &&
           !suppressing && windows == memory.inputs.windows &&
           std::all_of(memory.inputs.owners.begin(), memory.inputs.owners.end(), isWindow);
}

bool RunTrayPass(TrayPassMemory& memory, const TraySources& sources, TrayState& state, TraySuppression& suppression) {
    uint64_t start = sources.tickCount();
    auto logPass = [&](bool ok) {
        if (memory.passCount % kPassLogEvery == 0) {
            sources.log(Format(L"TrayMonitor: pass %u finished in %llu ms (ok=%d)", memory.passCount,
                               static_cast<unsigned long long>(sources.tickCount() - start), ok ? 1 : 0));
        }
    };
    bool ok = true;
    uint64_t forgetsSeen = 0;
    bool forgottenSince = false;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        forgetsSeen = state.forgetSerial;
        forgottenSince = !state.forgotten.empty();
    }
    bool suppressing = false;
    {
        std::lock_guard<std::mutex> lock(suppression.mutex);
        suppressing = !suppression.deadlines.empty();
    }
    RunningExeMap running;
    std::vector<TrayIconInfo> collected;
    LocatedIcons located;
    TrayPassInputs inputs;
    // Without a window list there is nothing to compare, so every pass collects.
    const bool comparable = static_cast<bool>(sources.windowList);
    try {
        if (comparable) {
            inputs.windows = sources.windowList();
            std::sort(inputs.windows.begin(), inputs.windows.end());
            if (TrayPassMaySkip(memory, inputs.windows, forgottenSince, suppressing, sources.isWindow)) {
                logPass(true);
                ++memory.skippedInRow;
                ++memory.passCount;
                return true;
            }
        }
        running = sources.snapshot();
        collected = CollectLocatedTrayIcons(sources, running, located);
    } catch (...) {
        platform::LogCaughtException(L"RunTrayPass");
        ok = false;
    }
    // Inputs are kept only after a successful pass, so a failed one forces the next pass to
    // collect.
    memory.skippedInRow = 0;
    memory.inputsKept = ok && comparable;
    if (memory.inputsKept) memory.inputs = std::move(inputs);

    std::vector<TrayIconInfo> publish;
    if (ok) {
        for (TrayIconInfo& icon : collected) {
            // A window this pass found with its icon's rectangle is not asked about again.
            const bool foundNow = located.count({icon.ownerWindow, icon.uID}) != 0 && running.count(icon.key) != 0;
            // An icon found now with its rectangle and executable counts as alive without another
            // check.
            int alive = foundNow ? 0 : CheckTrayIconAlive(icon, running, sources);
            if (alive == 0) {
                memory.misses.erase(icon.key);
                publish.push_back(std::move(icon));
            } else if (alive == 1) {
                // One miss is tolerated: the icon is published on its first miss and dropped on
                // the second in a row; an alive result clears the count.
                if (++memory.misses[icon.key] > 1) {
                    sources.log(L"TrayMonitor: drop " + icon.key + L" - icon registration gone");
                } else {
                    publish.push_back(std::move(icon));
                }
            } else {
                memory.misses.erase(icon.key);
                sources.log(L"TrayMonitor: drop " + icon.key + L" - owner process gone");
            }
        }
        FilterSuppressedIcons(publish, running, suppression, sources.tickCount());
        // The owners of the published list are what the skip test later checks for liveness.
        std::vector<HWND>& owners = memory.inputs.owners;
        owners.clear();
        for (const TrayIconInfo& icon : publish) {
            if (icon.ownerWindow) owners.push_back(icon.ownerWindow);
        }

        std::wstring summary;
        for (const TrayIconInfo& icon : publish) summary += icon.displayName + (icon.onBar ? L"[bar] " : L"[hidden] ");
        // The icon list is logged only when its names or bar states change.
        if (summary != memory.lastSummary) {
            memory.lastSummary = summary;
            sources.log(Format(L"TrayMonitor: %llu live icons: ", static_cast<unsigned long long>(publish.size())) +
                        summary);
        }
    }

    logPass(ok);

    // A failed pass with a process snapshot republishes the last list, minus icons whose
    // executable or window is gone.
    if (!ok && !running.empty()) {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            publish = state.icons;
        }
        publish.erase(
            std::remove_if(publish.begin(), publish.end(),
                           [&](const TrayIconInfo& icon) { return CheckTrayIconAlive(icon, running, sources) == 2; }),
            publish.end());
    }
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        // A key forgotten after this pass filtered its list stays out too; the
        // ones it filtered are the suppression table's from now on.
        for (auto it = state.forgotten.begin(); it != state.forgotten.end();) {
            const std::wstring& key = it->first;
            if (it->second > forgetsSeen) {
                publish.erase(std::remove_if(publish.begin(), publish.end(),
                                             [&](const TrayIconInfo& icon) { return icon.key == key; }),
                              publish.end());
                ++it;
            } else {
                it = state.forgotten.erase(it);
            }
        }
        state.icons = std::move(publish);
    }
    // Called after the lock is released, so woken waiters can take the mutex at once.
    state.published.notify_all();
    ++memory.passCount;
    return ok;
}
