// Tray monitor passes over recorded sources, and the real monitor thread on the
// stand-in tray.
#include <gtest/gtest.h>

#include <windows.h>

#include <map>
#include <stdexcept>

#include "config/PathText.h"
#include "support/TestSupport.h"
#include "system/TrayTestSupport.h"
#include "system/tray/TrayMonitor.h"

using namespace testing_support;

namespace {

// Windows here are plain integers cast to HWND; the recorded sources only compare them and use
// them as map keys, and they never reach the system.
HWND FakeWindow(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// The key doubles as the executable path; without tooltips the display name is "Setting " plus the
// key, which the merge tests expect for icons that no item names.
NotifyIconSetting Setting(const std::wstring& key, std::vector<uint32_t> pids, std::vector<uint32_t> uids,
                          bool promoted = false, std::vector<std::wstring> tips = {}) {
    NotifyIconSetting s;
    s.key = key;
    s.exePath = key;
    s.pids = std::move(pids);
    s.uids = std::move(uids);
    s.promoted = promoted;
    s.tooltips = tips;
    s.displayName = tips.empty() ? L"Setting " + key : tips.front();
    return s;
}

UiaNotifyItem Item(const std::wstring& name, RECT r) { return UiaNotifyItem{r, name, false}; }

// Everything a pass asks, recorded; windows are plain numbers.
struct Recorded {
    bool legacy = false;
    std::vector<TrayIconInfo> legacyIcons;
    std::vector<NotifyIconSetting> settings;
    bool uiaOk = false;
    std::vector<UiaNotifyItem> items;
    PidWindowMap windows;
    std::map<std::pair<HWND, uint32_t>, RECT> rects;
    // What iconRect answers for a window and uID pair with no recorded rectangle: E_FAIL acts as a
    // missing registration, while E_NOTIMPL is set later to mean that locating icons is
    // unsupported.
    HRESULT missingRect = E_FAIL;
    std::unordered_set<HWND> deadWindows;
    RunningExeMap running;
    bool snapshotThrows = false;
    bool collectThrows = false;
    // Fake tick count in milliseconds, moved by hand to step through suppression deadlines.
    uint64_t now = 1000;
    std::vector<std::wstring> lines;

    // Each lambda captures this and reads the fields only when called, so a test can change fields
    // between passes and the same sources see the change; the Recorded must outlive the sources.
    TraySources Sources() {
        TraySources s;
        s.readLegacy = [this](std::vector<TrayIconInfo>& icons) {
            if (collectThrows) throw std::runtime_error("collect");
            icons = legacyIcons;
            return legacy;
        };
        s.readSettings = [this](const RunningExeMap&) { return settings; };
        s.collectUia = [this](std::vector<UiaNotifyItem>& out) {
            out = items;
            return uiaOk;
        };
        // Only pids that have recorded windows are filled in; the others stay absent from the map.
        s.probe = [this](const std::unordered_set<uint32_t>& pids, PidWindowMap& out) {
            for (uint32_t pid : pids)
                if (windows.count(pid)) out[pid] = windows[pid];
        };
        s.snapshot = [this] {
            if (snapshotThrows) throw std::runtime_error("snapshot");
            return running;
        };
        s.iconRect = [this](HWND w, uint32_t uid, RECT& r) {
            auto it = rects.find({w, uid});
            if (it == rects.end()) return missingRect;
            r = it->second;
            return S_OK;
        };
        // Every window counts as alive unless it is listed as dead.
        s.isWindow = [this](HWND w) { return !deadWindows.count(w); };
        s.tickCount = [this] { return now; };
        s.log = [this](const std::wstring& line) { lines.push_back(line); };
        return s;
    }
    // Registers a running executable under key, with its pids.
    void Run(const std::wstring& key, std::vector<uint32_t> pids) { running[key] = RunningExe{pids, key}; }
    // Counts the log lines that contain the text anywhere, so a fragment such as "live icons"
    // matches whole lines.
    size_t Count(const std::wstring& text) const {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::wstring& l) { return l.find(text) != std::wstring::npos; });
    }
};

// uID is fixed at 1, which is why the pass tests record rectangles under uID 1.
TrayIconInfo LegacyIcon(const std::wstring& key, const std::wstring& name, HWND owner, uint8_t onBar = 1) {
    TrayIconInfo icon;
    icon.key = key;
    icon.exePath = key;
    icon.displayName = name;
    icon.ownerWindow = owner;
    icon.uID = 1;
    icon.onBar = onBar;
    return icon;
}

}  // namespace

TEST(TrayMonitorMerge, RegisteredIconsTakeOverlappingItemsAndNamesFillTheRest) {
    Recorded r;
    // All five run, but only pids 10 and 20 have windows, so c, d and e can be matched by name
    // alone.
    for (auto k : {L"a", L"b", L"c", L"d", L"e"}) r.Run(k, {});
    r.settings = {Setting(L"a", {10}, {1, 2}), Setting(L"b", {20}, {5}), Setting(L"c", {30}, {0}, false, {L"Cee"}),
                  Setting(L"d", {40}, {0}, false, {L"Cee tool"}), Setting(L"e", {50}, {0})};
    r.windows = {{10, {FakeWindow(1), FakeWindow(2)}}, {20, {FakeWindow(3)}}};
    r.rects[{FakeWindow(2), 1}] = RECT{0, 0, 10, 10};
    r.rects[{FakeWindow(2), 2}] = RECT{20, 0, 30, 10};
    r.rects[{FakeWindow(3), 5}] = RECT{40, 0, 50, 10};
    r.uiaOk = true;
    // Items are matched by overlapping area: "A one" overlaps uID 1's box [0,10) and "A two"
    // overlaps uID 2's box [20,30), while "touching" meets the box only at x=10 and is not taken.
    r.items = {Item(L"touching", RECT{10, 0, 20, 10}),  // shares only an edge with a's first icon
               Item(L"A one", RECT{5, 5, 15, 15}), Item(L"A two", RECT{25, 0, 35, 10}),
               Item(L"Cee tool (2)", RECT{100, 0, 110, 10}), Item(L"Cee", RECT{110, 0, 120, 10})};
    // b's rectangle [40,50) meets no item, so b stays listed as hidden; e has neither a window nor
    // a matching name and is dropped, which leaves four.
    std::vector<TrayIconInfo> icons = CollectTrayIcons(r.Sources(), r.running);
    ASSERT_EQ(icons.size(), 4u) << "b is registered but its rectangle meets no item: hidden; e is nowhere";
    std::map<std::wstring, TrayIconInfo> byKey;
    for (auto& i : icons) byKey[i.key] = i;
    EXPECT_EQ(byKey[L"a"].displayName, L"A two") << "every uID of the window is tried; the last take names it";
    EXPECT_EQ(byKey[L"a"].ownerWindow, FakeWindow(2));
    EXPECT_EQ(byKey[L"a"].uID, 1u) << "the first success is kept";
    EXPECT_EQ(byKey[L"a"].onBar, 1);
    EXPECT_EQ(byKey[L"b"].onBar, 0);
    EXPECT_EQ(byKey[L"b"].displayName, L"Setting b");
    // c is listed before d and takes "Cee tool (2)" even though its tooltip is "Cee"; d is left
    // with the remaining "Cee".
    EXPECT_EQ(byKey[L"c"].displayName, L"Cee tool (2)") << "an earlier setting wins an item by name";
    EXPECT_EQ(byKey[L"c"].ownerWindow, nullptr);
    EXPECT_EQ(byKey[L"d"].displayName, L"Cee");
    EXPECT_EQ(icons.front().onBar, 1);
    EXPECT_EQ(icons.back().key, L"b") << "icons on the bar come first";
}

TEST(TrayMonitorMerge, WithoutUiAutomationRegisteredIconsFollowThePromotedFlag) {
    Recorded r;
    // Automation is left failed (uiaOk false), so onBar comes from the promoted flag: p is on the
    // bar and q hidden, while r has no window for pid 3 and is not listed even though it is
    // promoted.
    r.settings = {Setting(L"p", {1}, {0}, true), Setting(L"q", {2}, {0}, false), Setting(L"r", {3}, {0}, true)};
    r.windows = {{1, {FakeWindow(1)}}, {2, {FakeWindow(2)}}};
    r.rects[{FakeWindow(1), 0}] = RECT{0, 0, 1, 1};
    r.rects[{FakeWindow(2), 0}] = RECT{0, 0, 1, 1};
    r.items = {Item(L"Setting r", RECT{0, 0, 1, 1})};  // ignored: automation failed
    std::vector<TrayIconInfo> icons = CollectTrayIcons(r.Sources(), r.running);
    ASSERT_EQ(icons.size(), 2u);
    EXPECT_EQ(icons[0].key, L"p");
    EXPECT_EQ(icons[0].onBar, 1);
    EXPECT_EQ(icons[1].key, L"q");
    EXPECT_EQ(icons[1].onBar, 0);
}

TEST(TrayMonitorPass, RegistrationMissesDropAtTheSecondAndOwnersGoneAtOnce) {
    Recorded r;
    r.legacy = true;
    r.Run(L"k", {1});
    r.Run(L"gone", {2});
    // k's owner window lives, but gone's owner window is recorded as dead, so gone is dropped on
    // every pass and logged each time, seven in all.
    r.legacyIcons = {LegacyIcon(L"k", L"K", FakeWindow(1)), LegacyIcon(L"gone", L"G", FakeWindow(2))};
    r.rects[{FakeWindow(1), 1}] = RECT{};
    r.rects[{FakeWindow(2), 1}] = RECT{};
    r.deadWindows.insert(FakeWindow(2));  // its owner window was destroyed
    TraySources sources = r.Sources();
    TrayState state;
    TraySuppression suppression;
    TrayPassMemory memory;

    // alive, miss, miss, miss, alive, miss, miss
    std::vector<bool> registered = {true, false, false, false, true, false, false};
    // A first miss keeps k and the second drops it (pass 2), and it stays dropped at pass 3;
    // registering again at pass 4 restores it and the misses are counted afresh, so pass 5 keeps
    // it and pass 6 drops it, giving three logged drops of k.
    std::vector<size_t> listed = {1, 1, 0, 0, 1, 1, 0};
    for (size_t pass = 0; pass < registered.size(); ++pass) {
        if (registered[pass]) {
            r.rects[{FakeWindow(1), 1}] = RECT{};
        } else {
            r.rects.erase({FakeWindow(1), 1});
        }
        RunTrayPass(memory, sources, state, suppression);
        EXPECT_EQ(state.icons.size(), listed[pass]) << "pass " << pass;
        if (pass == 2) {
            EXPECT_EQ(r.Count(L"TrayMonitor: drop k - icon registration gone"), 1u);
        }
    }
    EXPECT_EQ(r.Count(L"TrayMonitor: drop k - icon registration gone"), 3u);
    EXPECT_EQ(r.Count(L"TrayMonitor: drop gone - owner process gone"), 7u);

    // A platform that cannot locate icons says E_NOTIMPL for all of them: kept.
    r.missingRect = E_NOTIMPL;
    RunTrayPass(memory, sources, state, suppression);
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_EQ(state.icons.size(), 1u);

    // The executable leaves the snapshot: dropped in the same pass.
    r.running.erase(L"k");
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_TRUE(state.icons.empty());
    // Now the reason is that the owner process is gone, and that is logged once.
    EXPECT_EQ(r.Count(L"TrayMonitor: drop k - owner process gone"), 1u);
}

TEST(TrayMonitorPass, ForgottenIconsStayAwayForEightSecondsWhileRunning) {
    Recorded r;
    r.legacy = true;
    r.Run(L"c:\\apps\\foo.exe", {1});
    r.legacyIcons = {LegacyIcon(L"c:\\apps\\foo.exe", L"Foo", nullptr)};
    TraySources sources = r.Sources();
    TrayState state;
    TraySuppression suppression;
    TrayPassMemory memory;
    RunTrayPass(memory, sources, state, suppression);
    ASSERT_EQ(state.icons.size(), 1u);

    // An empty key matches nothing; the second forget spells the key with other case and forward
    // slashes and still removes the icon, so keys are compared regardless of case and slash
    // direction.
    ForgetTrayIcon(state, suppression, L"", r.now);
    EXPECT_EQ(state.icons.size(), 1u);
    ForgetTrayIcon(state, suppression, L"C:/Apps/FOO.exe", r.now);
    EXPECT_TRUE(state.icons.empty()) << "gone from the published list at once";
    // Suppression lasts 8000 ms from the forget: at +7999 the icon is still filtered, at +8000 it
    // returns and its deadline is removed.
    r.now += 7999;
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_TRUE(state.icons.empty());
    r.now += 1;
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_EQ(state.icons.size(), 1u);
    EXPECT_TRUE(suppression.deadlines.empty());

    // Forgetting again and then letting the executable leave the snapshot removes the deadline
    // without waiting out the 8 seconds.
    ForgetTrayIcon(state, suppression, L"c:\\apps\\foo.exe", r.now);
    r.running.clear();
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_TRUE(suppression.deadlines.empty()) << "pruned once the executable has left";

    // A forget between a pass's filter and its publication (its list log).
    r.Run(L"c:\\apps\\foo.exe", {1});
    TrayState raced;
    TrayPassMemory racedMemory;
    // This hook forgets the icon at the moment the "live icons" line is written, that is, while
    // the pass publishes; it replaces the recording log, so r.lines no longer grows.
    sources.log = [&](const std::wstring& line) {
        if (line.find(L"live icons") != std::wstring::npos) ForgetTrayIcon(raced, suppression, L"c:\\apps\\foo.exe", r.now);
    };
    RunTrayPass(racedMemory, sources, raced, suppression);
    EXPECT_TRUE(raced.icons.empty()) << "the pass does not bring the quit icon back";
}

TEST(TrayMonitorPass, FailedPassesKeepWhatStillRunsAndLogsAreRateLimited) {
    Recorded r;
    r.legacy = true;
    r.Run(L"a", {1});
    r.Run(L"b", {2});
    r.legacyIcons = {LegacyIcon(L"a", L"Alpha", nullptr), LegacyIcon(L"b", L"Beta", nullptr, 0)};
    TraySources sources = r.Sources();
    TrayState state;
    TraySuppression suppression;
    TrayPassMemory memory;
    RunTrayPass(memory, sources, state, suppression);
    // The first pass writes a list line with the count, the names in order and a [bar] or [hidden]
    // mark each followed by a space, plus pass 0's timing line with ok=1.
    EXPECT_EQ(r.Count(L"TrayMonitor: 2 live icons: Alpha[bar] Beta[hidden] "), 1u);
    EXPECT_EQ(r.Count(L"TrayMonitor: pass 0 finished in 0 ms (ok=1)"), 1u);

    r.collectThrows = true;
    r.running.erase(L"b");
    // The collect throws: the pass reports failure and keeps the previous list, dropping only b,
    // whose executable left.
    EXPECT_FALSE(RunTrayPass(memory, sources, state, suppression));
    ASSERT_EQ(state.icons.size(), 1u) << "the previous list minus owners gone";
    EXPECT_EQ(state.icons[0].key, L"a");

    r.snapshotThrows = true;
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_TRUE(state.icons.empty()) << "no snapshot: nothing is known to run";

    // With b running again the list equals the one logged at pass 0, and nothing new is logged
    // although the failed passes changed the published list in between, so only a difference from
    // the last logged list counts.
    r.snapshotThrows = r.collectThrows = false;
    r.Run(L"b", {2});
    RunTrayPass(memory, sources, state, suppression);
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_EQ(r.Count(L"live icons"), 1u) << "an unchanged list is not logged again";
    r.legacyIcons[1].onBar = 1;
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_EQ(r.Count(L"TrayMonitor: 2 live icons: Alpha[bar] Beta[bar] "), 1u);
    // Renaming Alpha to Zeta moves it after Beta in name order; the order change alone makes a new
    // line.
    r.legacyIcons[0].displayName = L"Zeta";
    RunTrayPass(memory, sources, state, suppression);
    EXPECT_EQ(r.Count(L"TrayMonitor: 2 live icons: Beta[bar] Zeta[bar] "), 1u) << "re-ordering is a change";

    while (memory.passCount < 61) RunTrayPass(memory, sources, state, suppression);
    // Timing lines appear only every 30 passes, at passes 0, 30 and 60.
    EXPECT_EQ(r.Count(L"finished in"), 3u);
    EXPECT_EQ(r.Count(L"TrayMonitor: pass 30 finished"), 1u);
    EXPECT_EQ(r.Count(L"TrayMonitor: pass 60 finished"), 1u);
    EXPECT_EQ(r.Count(L"(ok=0)"), 0u) << "failed passes 1 and 2 fall between the logged ones";
}

TEST(TrayMonitorPass, PassesOverUnchangedListsAreSkippedAWhileUnlessSomethingWaits) {
    Recorded r;
    r.legacy = true;
    r.Run(L"a", {10});
    r.legacyIcons = {LegacyIcon(L"a", L"A", FakeWindow(1))};
    r.rects[{FakeWindow(1), 1}] = RECT{0, 0, 10, 10};
    std::vector<HWND> windows = {FakeWindow(2), FakeWindow(1)};
    int reads = 0;
    TraySources sources = r.Sources();
    // Counts full reads of the legacy icons, one per pass that is not skipped; every read
    // succeeds.
    sources.readLegacy = [&](std::vector<TrayIconInfo>& icons) {
        icons = r.legacyIcons;
        return ++reads > 0;
    };
    // The cheap check that each pass makes compares this window list.
    sources.windowList = [&] { return windows; };
    TrayState state;
    TraySuppression suppression;
    TrayPassMemory memory;
    auto readsAfter = [&](int passes) { while (passes--) RunTrayPass(memory, sources, state, suppression); return reads; };
    // Pass 0 reads, passes 1 to 4 see no change and skip, and pass 5 reads regardless.
    EXPECT_EQ(readsAfter(5), 1) << "the same windows, in another order";
    EXPECT_EQ(readsAfter(1), 2) << "a whole pass at least every fifth";
    // A new window makes one of the next two passes read again.
    windows.push_back(FakeWindow(3));
    EXPECT_EQ(readsAfter(2), 3);
    // b's pid 20 has no recorded window, so probing finds nothing to wait for.
    r.Run(L"b", {20});
    EXPECT_EQ(readsAfter(1), 3) << "a process without a window of its own wakes no pass";
    r.deadWindows.insert(FakeWindow(1));
    EXPECT_EQ(readsAfter(1), 4) << "an icon's owner window that is gone does";
    // While a forgotten icon's suppression is pending, every pass reads: two passes give two
    // reads.
    ForgetTrayIcon(state, suppression, L"a", r.now);
    EXPECT_EQ(readsAfter(2), 6) << "a quit application is waited out pass by pass";
    EXPECT_TRUE(state.icons.empty());
}

TEST(TrayMonitorPass, HiddenCountAndSorting) {
    std::vector<TrayIconInfo> icons = {LegacyIcon(L"c:\\a\\x.exe", L"b", nullptr, 0),
                                       LegacyIcon(L"c:\\a\\y.exe", L"B", nullptr, 1),
                                       LegacyIcon(L"c:\\a\\z.exe", L"a", nullptr, 0)};
    // Hidden icons are counted only among the keys given; with no keys or no icons the count is 0.
    EXPECT_EQ(CountHiddenTrayIcons(icons, {}), 0u);
    EXPECT_EQ(CountHiddenTrayIcons({}, {L"x"}), 0u);
    // x appears twice in different spellings and counts once; z is hidden too and y is on the bar,
    // which gives 2.
    EXPECT_EQ(CountHiddenTrayIcons(icons, {L"C:/A/X.exe", L"c:\\a\\x.exe", L"c:\\a\\z.exe"}), 2u);
    // Icons on the bar come first (y), then hidden ones by name: z, named "a", comes before x,
    // named "b".
    std::vector<TrayIconInfo> sorted = SortTrayIcons(icons);
    EXPECT_EQ(sorted[0].key, L"c:\\a\\y.exe");
    EXPECT_EQ(sorted[1].key, L"c:\\a\\z.exe");
    EXPECT_EQ(sorted[2].key, L"c:\\a\\x.exe");
}

TEST(TrayMonitorThread, MirrorsTheStandInTrayFromItsOwnThread) {
    EXPECT_TRUE(GetTrayIconsSnapshot().empty()) << "the first snapshot never waits for a pass";
    TempDir dir;
    TrayHelperProcess first, second, tray;
    // Each helper runs a copy of the owner program under its own name with a window tagged m, and
    // that window's handle becomes the owner of one fake tray button.
    std::wstring out1 = dir.File(L"1.out"), out2 = dir.File(L"2.out"), outTray = dir.File(L"t.out");
    ASSERT_TRUE(first.Start(CopyTrayOwner(dir.Path(), L"Alpha.exe"), L"--windows m --out \"" + out1 + L"\"", out1));
    ASSERT_TRUE(second.Start(CopyTrayOwner(dir.Path(), L"Beta.exe"), L"--windows m --out \"" + out2 + L"\"", out2));
    ASSERT_TRUE(tray.Start(BinDir() + L"\\fake_tray_gui.exe",
                           L"--out \"" + outTray + L"\" " + FakeTrayButton(first.Window(L'm'), 1, 0, false, L"Alpha") +
                               L" " + FakeTrayButton(second.Window(L'm'), 1, 0, false, L"Beta"),
                           outTray));
    auto keys = [] {
        std::vector<std::wstring> k;
        for (auto& icon : GetTrayIconsSnapshot()) k.push_back(icon.key);
        return k;
    };
    // The expected keys are normalised the same way as the monitor's keys, and the snapshot must
    // list Alpha before Beta within 3 s.
    std::wstring alpha = NormalizePathKey(dir.File(L"Alpha.exe")), beta = NormalizePathKey(dir.File(L"Beta.exe"));
    EXPECT_TRUE(PollUntil([&] { return keys() == std::vector<std::wstring>{alpha, beta}; }, 3000));

    first.Kill();
    // The next pass publishes without the killed owner (about a second).
    EXPECT_TRUE(PollUntil([&] { return keys() == std::vector<std::wstring>{beta}; }, 2500));
    tray.Kill();
}
