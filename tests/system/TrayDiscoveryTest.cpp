// The tray sources on real processes: the classic toolbars (a stand-in tray
// helper), the registry entries and the window probe.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "config/PathText.h"
#include "support/TestSupport.h"
#include "support/WindowProgram.h"
#include "system/TrayTestSupport.h"
#include "system/tray/TrayLegacyToolbars.h"
#include "system/tray/TrayMonitor.h"
#include "system/tray/TrayProcessCache.h"
#include "system/tray/TrayProcesses.h"
#include "system/tray/TrayRegistrySettings.h"
#include "system/tray/TrayWindowProbe.h"

using namespace testing_support;

namespace {

// The callback message every button carries, so records can be checked to carry it back unchanged.
constexpr unsigned kCallback = WM_APP + 1;

// Fixture that owns a scratch folder and every helper process it starts. Owners are copies of a
// tray owner program, named as each test needs. Trays are tray host processes that show toolbar
// buttons. Both are held through unique_ptr, so a reference returned by Owner stays valid as the
// vectors grow.
class TrayDiscovery : public ::testing::Test {
protected:
    // Starts an owner named name with a message-only window.
    TrayHelperProcess& Owner(const std::wstring& name, const std::wstring& windows = L"m") {
        owners_.push_back(std::make_unique<TrayHelperProcess>());
        // The .out file is passed both as an argument to the owner and to Start. windows is a
        // string of letters asking the owner for kinds of window, with 'm' by default.
        std::wstring out = dir_.File(name + L".out");
        EXPECT_TRUE(owners_.back()->Start(CopyTrayOwner(dir_.Path(), name), L"--windows " + windows + L" --out \"" + out + L"\"", out));
        return *owners_.back();
    }
    // Starts a tray host with the given buttons and extra options. The host writes its toolbar
    // handle to the .out file in hexadecimal, and this returns that handle. Each host gets its own
    // .out name from the number of trays started before it.
    HWND StartTray(const std::vector<std::wstring>& buttons, const std::wstring& extra = L"") {
        std::wstring out = dir_.File(L"tray" + std::to_wstring(trays_.size()) + L".out");
        std::wstring args = extra + L" --out \"" + out + L"\"";
        for (const std::wstring& b : buttons) args += L" " + b;
        trays_.push_back(std::make_unique<TrayHelperProcess>());
        EXPECT_TRUE(trays_.back()->Start(BinDir() + L"\\fake_tray_gui.exe", args, out));
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(ReadTextFile(out), nullptr, 16)));
    }
    // Reads one toolbar straight into the map keyed by normalised executable path, the key records
    // merge on.
    std::unordered_map<std::wstring, TrayIconInfo> Read(HWND toolbar, bool overflow) {
        std::unordered_map<std::wstring, TrayIconInfo> byKey;
        ReadTrayToolbarButtons(toolbar, overflow, byKey);
        return byKey;
    }
    // Owners are copied into the scratch folder, so a file's normalised path there is the key
    // their records should carry.
    std::wstring Key(const std::wstring& name) { return NormalizePathKey(dir_.File(name)); }

    TempDir dir_;
    std::vector<std::unique_ptr<TrayHelperProcess>> owners_;
    std::vector<std::unique_ptr<TrayHelperProcess>> trays_;
};

}  // namespace

// The host's one toolbar is found as the overflow toolbar, so every record is off the bar.
// First.exe's two buttons merge into one record that keeps the first uID, and its tooltip keeps
// only the text before the \n. Second.exe, given "~" as its tip, is named by its stem.
TEST_F(TrayDiscovery, ClassicToolbarGivesOneRecordPerExecutable) {
    TrayHelperProcess& first = Owner(L"First.exe");
    TrayHelperProcess& second = Owner(L"Second.exe");
    HWND a = first.Window(L'm'), b = second.Window(L'm');
    ASSERT_TRUE(a && b);
    StartTray({FakeTrayButton(a, 7, kCallback, false, L"First tip\\nline two"),
               FakeTrayButton(a, 8, kCallback, true, L"Other"),
               FakeTrayButton(b, 3, kCallback, true, L"~")});

    std::vector<TrayIconInfo> icons;
    ASSERT_EQ(ReadLegacyTrayToolbars(icons), LegacyTrayRead::Read) << "the overflow toolbar exists";
    ASSERT_EQ(icons.size(), 2u);
    // Sorting by display name fixes the order of the records before they are indexed.
    std::sort(icons.begin(), icons.end(), [](auto& x, auto& y) { return x.displayName < y.displayName; });
    EXPECT_EQ(icons[0].displayName, L"First tip");
    EXPECT_EQ(icons[0].key, Key(L"First.exe"));
    EXPECT_EQ(icons[0].pid, first.Pid());
    EXPECT_EQ(icons[0].ownerWindow, a);
    EXPECT_EQ(icons[0].uID, 7u) << "the first of two overflow buttons stays";
    EXPECT_EQ(icons[0].callbackMessage, kCallback);
    EXPECT_EQ(icons[0].onBar, 0) << "overflow buttons are off the bar";
    EXPECT_EQ(icons[1].displayName, L"Second") << "no tooltip: the executable's stem";
    EXPECT_EQ(NormalizePathKey(icons[1].exePath), Key(L"Second.exe"));
}

TEST_F(TrayDiscovery, BarButtonWinsInEitherOrderAndShellOwnersAreSkipped) {
    TrayHelperProcess& owner = Owner(L"Merge.exe");
    HWND w = owner.Window(L'm');
    // A stand-in taskbar of another test may still be going away: the shell's
    // is explorer's, which a prefix just started makes in its own time.
    HWND shell = nullptr;
    // Walks every Shell_TrayWnd window until one belongs to a shell process, so another test's
    // tray host is not taken for the shell. If the walk runs out, shell is back to nullptr and
    // WaitFor tries again.
    testing_support::WaitFor([&] {
        while ((shell = FindWindowExW(nullptr, shell, L"Shell_TrayWnd", nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(shell, &pid);
            if (IsShellProcess(NormalizePathKey(platform::ProcessImagePath(pid)))) break;
        }
        return shell != nullptr;
    });
    ASSERT_TRUE(shell) << "explorer's own taskbar window";
    // On the bar, a hidden button is replaced by a shown one for the same executable even when it
    // is listed first. The button owned by the shell's window makes no record at all.
    HWND hiddenFirst = StartTray({FakeTrayButton(w, 1, kCallback, true, L"Hidden"),
                                  FakeTrayButton(w, 2, kCallback, false, L"Shown"),
                                  FakeTrayButton(shell, 1, kCallback, false, L"Shell")});
    auto read = Read(hiddenFirst, false);
    ASSERT_EQ(read.size(), 1u) << "explorer's icons never make records";
    EXPECT_EQ(read.begin()->second.uID, 2u);
    EXPECT_EQ(read.begin()->second.onBar, 1);
    EXPECT_EQ(read.begin()->second.displayName, L"Shown");

    // Of two shown buttons the first keeps its uID. Reading the same toolbar as overflow marks the
    // record off the bar.
    HWND shownFirst = StartTray({FakeTrayButton(w, 2, kCallback, false, L"Shown"),
                                 FakeTrayButton(w, 1, kCallback, false, L"Later")});
    EXPECT_EQ(Read(shownFirst, false).begin()->second.uID, 2u) << "of two on the bar the first stays";
    EXPECT_EQ(Read(shownFirst, true).begin()->second.onBar, 0) << "nothing in the overflow is on the bar";
}

TEST_F(TrayDiscovery, HungTrayHostStillSelectsTheLegacyPathAndFails) {
    TrayHelperProcess& owner = Owner(L"Hung.exe");
    // --stop-pumping leaves the host's toolbar unanswered. The legacy path is still the one
    // chosen, but it returns Failed, and must do so within a second.
    StartTray({FakeTrayButton(owner.Window(L'm'), 1, kCallback, false, L"Tip")}, L"--stop-pumping");
    std::vector<TrayIconInfo> icons(1);
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(ReadLegacyTrayToolbars(icons), LegacyTrayRead::Failed);
    EXPECT_LT(GetTickCount64() - start, 1000u);

    // A pass over it fails and keeps the list it had while the owner runs.
    TraySources sources = SystemTraySources(nullptr);
    std::wstring logged;
    sources.log = [&](const std::wstring& line) { logged += line + L"\n"; };
    // state starts with one icon keyed to Hung.exe, and memory with a last summary naming it on
    // the bar. A failed pass must keep that one icon, log ok=0, and log no zero-icon summary.
    TrayState state;
    state.icons.resize(1);
    state.icons[0].key = Key(L"Hung.exe");
    TraySuppression suppression;
    TrayPassMemory memory;
    memory.lastSummary = L"Hung[bar] ";
    EXPECT_FALSE(RunTrayPass(memory, sources, state, suppression));
    EXPECT_EQ(state.icons.size(), 1u);
    EXPECT_NE(logged.find(L"(ok=0)"), std::wstring::npos) << logged;
    EXPECT_EQ(logged.find(L"0 live icons"), std::wstring::npos) << logged;
}

TEST_F(TrayDiscovery, LateToolbarAnswersAlwaysFindTheirPage) {
    TrayHelperProcess& owner = Owner(L"Late.exe");
    HWND w = owner.Window(L'm');
    HWND toolbar =
        StartTray({FakeTrayButton(w, 1, kCallback, false, L"One"), FakeTrayButton(w, 2, kCallback, true, L"Two")},
                  L"--late-answers 400");
    for (int pass = 0; pass < 5; ++pass) {
        std::vector<TrayIconInfo> icons;
        EXPECT_EQ(ReadLegacyTrayToolbars(icons), LegacyTrayRead::Failed) << "an answer after 150 ms is too late";
        Sleep(600);
    }
    PostMessageW(GetParent(toolbar), WM_CLOSE, 0, 0);
    ASSERT_TRUE(trays_.back()->WaitExit(5000));
    DWORD code = 0;
    GetExitCodeProcess(trays_.back()->Handle(), &code);
    // Closing the tray window ends the host. A low exit-code byte of zero is its report that each
    // late answer found its page.
    EXPECT_EQ(code & 0xFF, 0u) << "late answers that found their page released";
}

TEST_F(TrayDiscovery, AToolbarMadeAnewAfterLateAnswersLeavesNoPageInItsHost) {
    HWND w = Owner(L"Rebuilt.exe").Window(L'm');
    // The host makes its toolbar anew four times, each after a read has run out of time. Each
    // round waits up to 10 s for a toolbar under the same tray that is not the previous one. The
    // last toolbar answers in time. An exit code of zero reports that every late answer found its
    // page and that no page stayed behind; on failure the code shifted right by 8 is printed.
    HWND toolbar = StartTray({FakeTrayButton(w, 1, kCallback, false, L"One"), FakeTrayButton(w, 2, kCallback, true, L"Two")},
                             L"--late-answers 300 --rebuild 4 --class RebuiltTrayStandIn");
    const HWND tray = GetParent(toolbar);
    // Each read runs out of time, then the shell makes its toolbar anew in the same process.
    for (int rebuild = 0; rebuild < 4; ++rebuild) {
        std::unordered_map<std::wstring, TrayIconInfo> byKey;
        EXPECT_FALSE(ReadTrayToolbarButtons(toolbar, true, byKey)) << "an answer after 150 ms is too late";
        const HWND old = toolbar;
        // anew stores each toolbar it finds as it goes, so after a successful poll toolbar already
        // holds the new window for the next round.
        auto anew = [&] { return (toolbar = FindWindowExW(tray, nullptr, L"ToolbarWindow32", nullptr)) && toolbar != old; };
        ASSERT_TRUE(PollUntil(anew, 10000));
    }
    EXPECT_EQ(Read(toolbar, true).size(), 1u) << "the toolbar made last answers in time";
    PostMessageW(tray, WM_CLOSE, 0, 0);
    ASSERT_TRUE(trays_.back()->WaitExit(5000));
    DWORD code = 0;
    GetExitCodeProcess(trays_.back()->Handle(), &code);
    EXPECT_EQ(code, 0u) << "every late answer found its page, and no page stayed behind (" << (code >> 8) << ")";
}

namespace {

// Creates entries under the current user's NotifyIconSettings key and deletes each one it created
// when it goes out of scope. Add leaves the key open, and the caller must close it.
class NotifyIconEntries {
public:
    ~NotifyIconEntries() {
        for (const std::wstring& name : names_)
            RegDeleteKeyW(HKEY_CURRENT_USER, (L"Control Panel\\NotifyIconSettings\\" + name).c_str());
    }
    HKEY Add(const std::wstring& name) {
        names_.push_back(name);
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, (L"Control Panel\\NotifyIconSettings\\" + name).c_str(), 0, nullptr, 0,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr);
        return key;
    }
    // ExecutablePath is always written; InitialTooltip, UID and IsPromoted only when given. String
    // sizes are byte counts that include the terminating NUL, at two bytes per wide character.
    void Entry(const std::wstring& name, const std::wstring& path, const wchar_t* tip, const DWORD* uid,
               const DWORD* promoted) {
        HKEY key = Add(name);
        RegSetValueExW(key, L"ExecutablePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * 2));
        if (tip)
            RegSetValueExW(key, L"InitialTooltip", 0, REG_SZ, reinterpret_cast<const BYTE*>(tip),
                           static_cast<DWORD>((wcslen(tip) + 1) * 2));
        if (uid) RegSetValueExW(key, L"UID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(uid), 4);
        if (promoted) RegSetValueExW(key, L"IsPromoted", 0, REG_DWORD, reinterpret_cast<const BYTE*>(promoted), 4);
        RegCloseKey(key);
    }

private:
    std::vector<std::wstring> names_;
};

}  // namespace

// Foo.exe's three entries merge into one setting. Tooltips and uids are each kept once, in order:
// uids 5, 5, 9 give 5, 9. The setting is promoted because one entry is, and its name here is "Foo
// Sync", that entry's tip. An executable that is not running gets no setting. An entry with no UID
// gets 0 to 3 and is named by its stem.
TEST_F(TrayDiscovery, RegistryEntriesMergePerRunningExecutable) {
    Owner(L"Foo.exe");
    Owner(L"NoUid.exe");
    std::wstring fooPath = dir_.File(L"Foo.exe");
    NotifyIconEntries entries;
    DWORD five = 5, nine = 9, zero = 0, one = 1;
    entries.Entry(L"TrayTest1", fooPath, L"Foo", &five, &zero);
    entries.Entry(L"TrayTest2", fooPath, L"Foo Sync", &five, &one);
    entries.Entry(L"TrayTest3", fooPath, L"Foo", &nine, nullptr);
    entries.Entry(L"TrayTest4", dir_.File(L"NotRunning.exe"), L"Ghost", &one, &one);
    entries.Entry(L"TrayTest5", dir_.File(L"NoUid.exe"), nullptr, nullptr, nullptr);

    std::vector<NotifyIconSetting> settings = ReadNotifyIconSettings(SnapshotProcesses());
    auto find = [&](const std::wstring& name) {
        return std::find_if(settings.begin(), settings.end(), [&](auto& s) { return s.key == Key(name); });
    };
    EXPECT_EQ(find(L"NotRunning.exe"), settings.end());
    auto foo = find(L"Foo.exe");
    ASSERT_NE(foo, settings.end());
    EXPECT_EQ(foo->tooltips, (std::vector<std::wstring>{L"Foo", L"Foo Sync"}));
    EXPECT_EQ(foo->uids, (std::vector<uint32_t>{5, 9}));
    EXPECT_TRUE(foo->promoted);
    EXPECT_EQ(foo->displayName, L"Foo Sync");
    EXPECT_EQ(foo->pids.size(), 1u);
    auto noUid = find(L"NoUid.exe");
    ASSERT_NE(noUid, settings.end());
    EXPECT_EQ(noUid->uids, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(noUid->displayName, L"NoUid");
    EXPECT_FALSE(noUid->promoted);
}

TEST_F(TrayDiscovery, KnownFolderPathsExpandAndUnterminatedStringsAreReadSafely) {
    wchar_t local[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
    std::wstring folder = std::wstring(local) + L"\\TrayTestApp";
    CreateDirectoryW(folder.c_str(), nullptr);
    // The owner copy runs under LOCALAPPDATA, so the entry's known-folder path, once expanded,
    // must match a running process.
    std::wstring exe = CopyTrayOwner(folder, L"Local.exe");
    TrayHelperProcess owner;
    std::wstring out = dir_.File(L"local.out");
    ASSERT_TRUE(owner.Start(exe, L"--windows m --out \"" + out + L"\"", out));

    NotifyIconEntries entries;
    entries.Entry(L"TrayTestKnown", L"{F1B32785-6FBA-4FCF-9D55-7B8E7F157091}\\TrayTestApp\\Local.exe", L"Local", nullptr,
                  nullptr);
    // 1040 bytes of text with no terminating NUL, the whole buffer.
    HKEY raw = entries.Add(L"TrayTestRaw");
    // The text runs on past the 1040 bytes given, so nothing appends a terminator.
    std::wstring noNul(530, L'x');
    RegSetValueExW(raw, L"ExecutablePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(noNul.data()), 1040);
    RegSetValueExW(raw, L"InitialTooltip", 0, REG_SZ, reinterpret_cast<const BYTE*>(noNul.data()), 1040);
    RegCloseKey(raw);

    std::vector<NotifyIconSetting> settings = ReadNotifyIconSettings(SnapshotProcesses());
    auto local_ = std::find_if(settings.begin(), settings.end(),
                               [&](auto& s) { return s.key == NormalizePathKey(exe); });
    EXPECT_NE(local_, settings.end()) << "the known-folder id resolves to LocalAppData";

    // Read the raw entry directly the same way: a running process keyed by that text.
    RunningExeMap fake;
    // 1040 bytes hold 520 of the 530 characters, at two bytes each. The running map is keyed by
    // exactly that text, so a single match shows the read stopped at 520.
    std::wstring stored(520, L'x');
    fake[stored] = RunningExe{{1234}, stored};
    std::vector<NotifyIconSetting> rawOnly = ReadNotifyIconSettings(fake);
    ASSERT_EQ(rawOnly.size(), 1u) << "520 characters exactly, nothing read past them";
    EXPECT_EQ(rawOnly[0].key.size(), 520u);
    EXPECT_TRUE(rawOnly[0].tooltips.empty()) << "a tooltip longer than its 512-byte buffer is not read";

    // This folder lies outside the fixture's scratch folder, so the owner and its copy are removed
    // by hand.
    owner.Kill();
    DeleteFileW(exe.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(TrayDiscovery, WatchedRegistryEntriesFollowEveryChange) {
    std::wstring path = dir_.File(L"Watched.exe");
    RunningExeMap running;
    running[NormalizePathKey(path)] = RunningExe{{1234}, path};
    NotifyIconEntries entries;
    DWORD one = 1;
    entries.Entry(L"TrayTestWatch1", path, L"First", &one, nullptr);
    NotifyIconSettingsWatch watch;
    // tips() gives a recognisable two-item list whenever the read finds other than one setting, so
    // a failed check shows that case.
    auto tips = [&] {
        std::vector<NotifyIconSetting> settings = watch.Read(running);
        return settings.size() == 1 ? settings[0].tooltips : std::vector<std::wstring>{L"settings", L"not one"};
    };
    // Two reads with nothing changed come first. Each later step changes the registry one way: a
    // changed value, an added entry, then a deleted one.
    EXPECT_EQ(tips(), std::vector<std::wstring>{L"First"});
    EXPECT_EQ(tips(), std::vector<std::wstring>{L"First"});
    entries.Entry(L"TrayTestWatch1", path, L"Second", &one, nullptr);
    EXPECT_EQ(tips(), std::vector<std::wstring>{L"Second"}) << "a value below the key changed";
    entries.Entry(L"TrayTestWatch2", path, L"Third", &one, nullptr);
    EXPECT_EQ(tips(), (std::vector<std::wstring>{L"Second", L"Third"})) << "an entry was added";
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Control Panel\\NotifyIconSettings\\TrayTestWatch1");
    EXPECT_EQ(tips(), std::vector<std::wstring>{L"Third"}) << "an entry was deleted";
    // Emptied, which the watch is told of, then the key itself deleted, which it is not, and made again.
    HKEY root = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\NotifyIconSettings", 0, KEY_ALL_ACCESS, &root), 0);
    RegDeleteTreeW(root, nullptr);
    RegCloseKey(root);
    // With the key emptied, the running executable has no entries left.
    EXPECT_TRUE(watch.Read(running).empty());
    // The root key itself must delete cleanly here. The next Entry then makes it again through its
    // create call.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Control Panel\\NotifyIconSettings"), 0);
    entries.Entry(L"TrayTestWatch3", path, L"Fourth", &one, nullptr);
    EXPECT_EQ(tips(), std::vector<std::wstring>{L"Fourth"}) << "the key was deleted and made again";
}

TEST_F(TrayDiscovery, ProbeListsTopLevelThenMessageOnlyWindowsWithoutHelperClasses) {
    TrayHelperProcess& owner = Owner(L"Probe.exe", L"mtp");
    HWND message = owner.Window(L'm'), top = owner.Window(L't');
    HWND tip = owner.Window(L'T'), chrome = owner.Window(L'C');
    ASSERT_TRUE(message && top && tip && chrome);
    PidWindowMap windows;
    // The owner was asked for "mtp". Of the windows it reports, 'T' and 'C' must not be listed.
    // The top-level window comes before the message-only one.
    ProbeMessageWindows({owner.Pid()}, windows);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[owner.Pid()], (std::vector<HWND>{top, message}));
}

// The lambdas stand in for the process listing and the image-path lookup, and record every pid
// opened. The lookup's second field is set only for pid 30, the one the comment below calls
// refused. Pid 99 is the cache's own and is never opened.
TEST(TrayProcessCache, OpensOnlyNewProcessesAndNeverKeepsOneThatLeftOrWhoseIdCameBack) {
    std::vector<ListedProcess> listed;
    std::map<uint32_t, std::wstring> paths;
    std::vector<uint32_t> opened;
    ProcessListCalls calls;
    calls.list = [&](std::vector<ListedProcess>& out) {
        out = listed;
        return true;
    };
    calls.imagePath = [&](uint32_t pid) {
        opened.push_back(pid);
        return platform::ProcessPathRead{paths[pid], pid == 30};
    };
    calls.selfPid = 99;
    TrayProcessCache cache(calls);

    // 30 is refused to us; 40 cannot be read yet.
    listed = {{10, 1, L"a.exe"}, {20, 1, L"b.exe"}, {30, 1, L"x.exe"}, {40, 1, L"new.exe"}, {99, 1, L"self.exe"}};
    paths = {{10, L"C:\\A\\a.exe"}, {20, L"C:\\B\\b.exe"}};
    // The first snapshot opens 10, 20, 30 and 40 and keeps 10 and 20. The next opens only 40,
    // whose path was empty: 30's refusal is not tried again, giving 10, 20, 30, 40, 40.
    EXPECT_EQ(cache.Snapshot().size(), 2u);
    cache.Snapshot();
    EXPECT_EQ(opened, (std::vector<uint32_t>{10, 20, 30, 40, 40})) << "only what was not read is opened again";

    // 20 left, and 10's id came back for another program of the same name.
    listed = {{10, 2, L"a.exe"}, {30, 1, L"x.exe"}};
    paths = {{10, L"C:\\C\\a.exe"}, {20, L"C:\\D\\d.exe"}};
    // 10 is listed with a new second number, so its path is read again as C:\C\a.exe, lower-cased
    // as the map key. 20 has left and 30 stays refused, which leaves one entry.
    RunningExeMap running = cache.Snapshot();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running.begin()->first, L"c:\\c\\a.exe");
    EXPECT_EQ(running.begin()->second.pids, std::vector<uint32_t>{10});
    // 20 has left, so its path is looked up anew rather than returned as the earlier C:\B\b.exe.
    EXPECT_EQ(cache.ImagePath(20), L"C:\\D\\d.exe") << "an id that left is asked about anew";
}

// IsShellProcess compares whole, already normalised paths or names, so upper-case input or a
// longer file name does not match. IsHelperWindowClass accepts an empty class and the listed
// helper kinds, but not ordinary application window classes.
TEST(TrayPredicates, ShellProcessesAndHelperClasses) {
    EXPECT_TRUE(IsShellProcess(L"c:\\windows\\explorer.exe"));
    EXPECT_TRUE(IsShellProcess(L"vantreel.exe"));
    EXPECT_FALSE(IsShellProcess(L"c:\\windows\\Explorer.exe")) << "callers normalise first";
    EXPECT_FALSE(IsShellProcess(L"c:\\x\\myexplorer.exe"));
    EXPECT_TRUE(IsHelperWindowClass(L""));
    EXPECT_TRUE(IsHelperWindowClass(L"my_messagewindow_class"));
    EXPECT_TRUE(IsHelperWindowClass(L"tooltips_class32"));
    EXPECT_TRUE(IsHelperWindowClass(L"XIMEX"));
    EXPECT_FALSE(IsHelperWindowClass(L"Chrome_WidgetWin_1"));
    EXPECT_FALSE(IsHelperWindowClass(L"TrayOwnerWindow2"));
}
