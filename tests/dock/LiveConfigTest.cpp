// The live configuration on its own: what the windows are told of a change,
// and a save the file refuses.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "config/ConfigFile.h"
#include "dock/LiveConfig.h"
#include "support/TestSupport.h"

using namespace testing_support;

namespace {

// Members initialise in declaration order, so dir exists before path is built from it, and all of
// them exist before the constructor body writes a default configuration there, wires the three
// callbacks into the recording vectors and loads it.
struct TestedLiveConfig {
    TestedLiveConfig() {
        EXPECT_TRUE(SaveConfig(path, DockConfig()));
        // Whatever pinned holds when a save happens is what ends up in the file, which the first
        // test checks against the edited copy.
        live.callbacks.pinnedApps = [this] { return pinned; };
        live.callbacks.onApplied = [this](const DockConfigChanges& changes) { told.push_back(changes); };
        live.callbacks.onSaved = [this](bool saved) { saves.push_back(saved); };
        live.Load(path, false, 0);
    }
    TempDir dir;
    std::wstring path = dir.File(L"vantreel.json");
    LiveConfig live;
    std::vector<PinnedApp> pinned = {PinnedApp{L"Notepad", L"C:\\notepad.exe", L"", L""}};
    std::vector<DockConfigChanges> told;
    std::vector<bool> saves;
};

}  // namespace

TEST(LiveConfig, EachChangeTellsTheWindowsItShowsInAndSavesTheDocksPins) {
    TestedLiveConfig t;
    t.live.SetTheme(2);
    t.live.SetTrayCollapsed(true);
    t.live.ChangeConfig([](DockConfig& c) { c.magnifyEnabled = false; });
    // Each of the three calls reports exactly one change set, in call order.
    ASSERT_EQ(t.told.size(), 3u);
    EXPECT_TRUE(t.told[0].glass && !t.told[0].topBar && !t.told[0].taskbar);
    EXPECT_TRUE(t.told[1].topBarState && !t.told[1].topBar && !t.told[1].glass);
    // Turning magnification off sets none of the six flags checked here.
    const DockConfigChanges& frameOnly = t.told[2];
    EXPECT_FALSE(frameOnly.glass || frameOnly.iconStyle || frameOnly.transparency || frameOnly.topBar ||
                 frameOnly.topBarState || frameOnly.taskbar);
    const DockConfig saved = LoadConfig(t.path);
    EXPECT_EQ(saved.theme, 2);
    EXPECT_FALSE(saved.magnifyEnabled);
    ASSERT_EQ(saved.pinned.size(), 1u) << "the dock's pins, not the edited copy's";
    EXPECT_EQ(saved.pinned[0].name, L"Notepad");
}

TEST(LiveConfig, AChangeTheFileRefusesStaysLiveAndReachesTheFileLater) {
    TestedLiveConfig t;
    // Another program's open without sharing.
    HANDLE hold = CreateFileW(t.path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(hold, INVALID_HANDLE_VALUE);
    t.live.SetDoNotDisturb(true);
    CloseHandle(hold);
    // onSaved was called once, reporting the refusal.
    ASSERT_EQ(t.saves, std::vector<bool>{false});
    EXPECT_TRUE(t.live.Config().doNotDisturb) << "what the user set is kept";
    // A delay above zero shows a later retry was scheduled.
    EXPECT_GT(t.live.Store().RetryDelayMs(), 0u);
    EXPECT_FALSE(LoadConfig(t.path).doNotDisturb);

    // The handle is closed by now, so this save succeeds and writes the kept change.
    t.live.SaveRefusedChangesOnClose();
    EXPECT_TRUE(LoadConfig(t.path).doNotDisturb);
}

TEST(LiveConfig, TheTaskbarKeptForThisRunReachesTheFileOnlyOnceTheUserSetsIt) {
    TestedLiveConfig t;
    t.live.KeepTaskbarForThisRun();
    // The live value is false for this run while the file still holds true.
    EXPECT_FALSE(t.live.Config().hideTaskbar);
    t.live.SetDoNotDisturb(true);
    // A save caused by another setting writes the file's own taskbar value, not the value kept for
    // this run.
    EXPECT_TRUE(LoadConfig(t.path).hideTaskbar) << "the file keeps the user's setting";
    t.live.SetHideTaskbar(false);
    EXPECT_FALSE(t.live.KeepsTaskbarForThisRun());
    EXPECT_FALSE(LoadConfig(t.path).hideTaskbar);
}
