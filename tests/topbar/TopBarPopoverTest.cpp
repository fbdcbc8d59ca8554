// The bar's drop-down panel as a real window under our compositor, its system
// calls answered from a recorded machine: windows and surfaces per kind,
// showing, hiding and the timers, slider drags, every kind of click and the
// control center's tiles.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "PopoverRig.h"
#include "platform/DetachedThread.h"
#include "support/SurfacePixels.h"
#include "topbar/PopoverTexts.h"

namespace {

using Log = std::vector<std::wstring>;

// Only the entries that start with one of the prefixes.
Log Only(const Log& log, std::initializer_list<const wchar_t*> prefixes) {
    // Keeps the matching entries in their original order. rfind(prefix, 0) == 0 is a starts-with
    // test, and break stops an entry from being kept twice when more than one prefix matches.
    Log kept;
    for (const auto& line : log) {
        for (const wchar_t* prefix : prefixes) {
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(line);
                break;
            }
        }
    }
    return kept;
}

struct KindCase {
    PopoverKind kind;
    // Screen pixels. Each expected window is 28 px wider and 28 px taller than its surface: a 14
    // px margin on every side at scale 1.
    RECT window;  // left, top, right, bottom
    int surfaceWidth, surfaceHeight;
    // The exact reads, in order, that opening this kind adds to the machine's log.
    Log reads;  // what opening it asks the machine
};

// Uses PopoverRig as it is: an owner window, the recorded machine, a fake clock and the log
// helpers.
class PopoverTest : public PopoverRig {};

TEST_F(PopoverTest, EveryKindOpensUnderItsAnchorWithItsSizeAndReads) {
    // All kinds end at x 1814, 14 px right of an anchor at 1800, and start at y 22, 14 px above an
    // anchor at 36. Only the Wi-Fi panel asks for a fresh scan (scanWifi 1); the control center
    // reads Wi-Fi without one.
    const KindCase cases[] = {
        {PopoverKind::Sound, {1482, 22, 1814, 322}, 304, 272, {L"collectStatus", L"audioOutputDevices"}},
        {PopoverKind::Wifi, {1462, 22, 1814, 412}, 324, 362, {L"collectStatus", L"scanWifi 1"}},
        {PopoverKind::Bluetooth, {1486, 22, 1814, 226}, 300, 176, {L"collectStatus", L"bluetoothDevices"}},
        {PopoverKind::Battery, {1510, 22, 1814, 202}, 276, 152, {L"collectStatus"}},
        {PopoverKind::ControlCenter,
         {1454, 22, 1814, 404},
         332,
         354,
         {L"collectStatus", L"scanWifi 0", L"bluetoothDevices", L"desktopIconsVisible", L"displayBrightness"}},
        {PopoverKind::Calendar, {1470, 22, 1814, 462}, 316, 412, {L"collectStatus"}},
        {PopoverKind::TrayApps, {1486, 22, 1814, 226}, 300, 176, {L"collectStatus", L"trayIcons"}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        // Mark and Since cut the log so that each case sees only its own reads.
        const size_t mark = Mark();
        Open(c.kind);
        EXPECT_EQ(Since(mark), c.reads);
        const RECT rect = WindowRect();
        EXPECT_EQ(rect.left, c.window.left);
        EXPECT_EQ(rect.top, c.window.top);
        EXPECT_EQ(rect.right, c.window.right);
        EXPECT_EQ(rect.bottom, c.window.bottom);
        EXPECT_TRUE(IsWindowVisible(popover.Window()));
        EXPECT_EQ(popover.Content().width, c.surfaceWidth);
        EXPECT_EQ(popover.Content().height, c.surfaceHeight);
        // The kinds open one after another without hiding in between, so no hide is ever logged.
        EXPECT_EQ(Count(L"hidden"), 0u) << "switching in place does not hide";
    }

    // At 1.5 everything is rounded pixels, the margin 21.
    popover.Hide();
    Open(PopoverKind::Sound, 1.5f, {1800, 54});
    const RECT rect = WindowRect();
    EXPECT_EQ(rect.left, 1323);
    EXPECT_EQ(rect.top, 33);
    EXPECT_EQ(rect.right - rect.left, 498);
    EXPECT_EQ(rect.bottom - rect.top, 450);
    EXPECT_EQ(popover.Content().width, 456);
    EXPECT_EQ(popover.Content().height, 408);

    // Near the right edge the panel stays 8 px inside the monitor.
    Open(PopoverKind::Battery, 1.0f, {1915, 36});
    EXPECT_EQ(WindowRect().right, 1912 + 14);
}

TEST_F(PopoverTest, HidingShowingTimersAndEscape) {
    Open(PopoverKind::Sound);
    // Showing kind None acts as a hide: the window goes, the kind resets and the surface is
    // released.
    popover.Show(PopoverKind::None, nullptr, {1800, 36}, config, 1.0f);
    EXPECT_FALSE(popover.visible);
    EXPECT_EQ(popover.kind, PopoverKind::None);
    EXPECT_FALSE(IsWindowVisible(popover.Window()));
    EXPECT_FALSE(popover.Content().surface) << "the hidden panel keeps no pixels";
    // Only the None show logged a hide; Hide on an already hidden panel adds nothing.
    popover.Hide();
    EXPECT_EQ(Count(L"hidden"), 1u) << "hiding a hidden panel reports nothing";

    // Timer 1 repaints the calendar only: a repaint empties the hit list.
    const HitItem marker{999, 0, 0, 1, 1, -1};
    Open(PopoverKind::Sound);
    popover.hits.push_back(marker);
    SendMessageW(popover.Window(), WM_TIMER, TopBarPopover::kClockTimer, 0);
    EXPECT_EQ(popover.hits.back().id, 999);
    Open(PopoverKind::Calendar);
    popover.hits.push_back(marker);
    SendMessageW(popover.Window(), WM_TIMER, TopBarPopover::kClockTimer, 0);
    // The rebuilt calendar list may be empty, hence the two-way check.
    EXPECT_TRUE(popover.hits.empty() || popover.hits.back().id != 999);

    // Hide ends timers 1, 2 and 4; the screen-off timer 3 outlives it.
    SetTimer(popover.Window(), TopBarPopover::kWifiTimer, 60000, nullptr);
    SetTimer(popover.Window(), TopBarPopover::kScreenOffTimer, 60000, nullptr);
    SetTimer(popover.Window(), TopBarPopover::kHotspotTimer, 60000, nullptr);
    // A pending hotspot switch must be forgotten when the panel hides.
    popover.hotspotSwitching = true;
    Post(WM_KEYDOWN, 0, 0, VK_ESCAPE);
    EXPECT_FALSE(popover.visible) << "Escape hides";
    EXPECT_FALSE(popover.hotspotSwitching);
    EXPECT_FALSE(TimerRunning(TopBarPopover::kClockTimer));
    EXPECT_FALSE(TimerRunning(TopBarPopover::kWifiTimer));
    EXPECT_FALSE(TimerRunning(TopBarPopover::kHotspotTimer));
    EXPECT_TRUE(TimerRunning(TopBarPopover::kScreenOffTimer));
}

// What the window looked like the moment it was asked to show.
struct ShowingSnapshot {
    int shows = 0;
    bool framePending = true;
    bool contentHasBrush = false;
    int surfaceWidth = 0;
};
// These are globals because a window procedure cannot capture state. They are set just before
// subclassing.
ShowingSnapshot* gShowing = nullptr;
TopBarPopover* gShowingPopover = nullptr;
WNDPROC gPopoverProc = nullptr;

LRESULT CALLBACK WatchShowing(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only a request that carries SWP_SHOWWINDOW while the window is still hidden counts, so moves
    // made while it is visible are ignored.
    if (message == WM_WINDOWPOSCHANGING && (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) &&
        !IsWindowVisible(hwnd)) {
        ++gShowing->shows;
        // If the compositor still has an uncommitted change at this point, the window would show
        // before its frame is on screen.
        gShowing->framePending = gShowingPopover->host->compositor.CommitPending();
        gShowing->contentHasBrush = static_cast<bool>(gShowingPopover->Content().sprite.Brush());
        gShowing->surfaceWidth = gShowingPopover->Content().width;
    }
    return CallWindowProcW(gPopoverProc, hwnd, message, wParam, lParam);
}

TEST_F(PopoverTest, ReopenedPanelPresentsItsNewFrameBeforeItShows) {
    Open(PopoverKind::Sound);
    popover.Hide();
    ShowingSnapshot seen;
    gShowing = &seen;
    gShowingPopover = &popover;
    // The procedure is swapped in after the sound panel was hidden, so only the battery opening is
    // watched.
    gPopoverProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(popover.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WatchShowing)));
    Open(PopoverKind::Battery);
    SetWindowLongPtrW(popover.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(gPopoverProc));
    EXPECT_EQ(seen.shows, 1);
    EXPECT_FALSE(seen.framePending) << "everything drawn was presented before the window showed";
    EXPECT_TRUE(seen.contentHasBrush);
    // 276 is the battery surface width from the table above. The sound panel's 304 would mean the
    // old frame was shown.
    EXPECT_EQ(seen.surfaceWidth, 276) << "the battery's frame, not the sound panel's";
    // The compositor's root survives a hide and a reopen, so the tree is built only once for the
    // window's life.
    EXPECT_TRUE(popover.Root()) << "one tree for the window's life";
}

TEST_F(PopoverTest, NewConfigurationResizesOnlyWhatItChanges) {
    Open(PopoverKind::ControlCenter);
    DockConfig next = config;
    // Only the theme changes, so the panel tints and repaints without reading the machine.
    next.theme = kGlassThemeLight;
    size_t mark = Mark();
    popover.UpdateConfig(next, 1.0f);
    EXPECT_TRUE(Since(mark).empty()) << "a new theme re-tints and repaints, reading nothing";
    EXPECT_FALSE(popover.Glass().dark);

    // Without a Bluetooth tile the bluetoothDevices read is dropped. Without the volume slider the
    // panel is shorter; the final 28 is the two 14 px margins.
    next.controlCenterTiles = {L"wifi", L"lock", L"snip"};
    next.ccShowVolume = false;
    mark = Mark();
    popover.UpdateConfig(next, 1.0f);
    EXPECT_EQ(Since(mark), (Log{L"collectStatus", L"scanWifi 0", L"desktopIconsVisible", L"displayBrightness"}));
    EXPECT_EQ(WindowRect().bottom - WindowRect().top, 14 + 56 * 2 + 8 + 10 + 62 + 14 + 28);

    // Without the lunar calendar the surface is 298 × 338, and the window adds the 28 px of
    // margins both ways.
    Open(PopoverKind::Calendar);
    next.showLunarCalendar = false;
    popover.UpdateConfig(next, 1.0f);
    EXPECT_EQ(WindowRect().right - WindowRect().left, 298 + 28);
    EXPECT_EQ(WindowRect().bottom - WindowRect().top, 338 + 28);

    // While hidden, a new configuration reads nothing. The scale is only stored for the next
    // opening.
    popover.Hide();
    next.showLunarCalendar = true;
    mark = Mark();
    popover.UpdateConfig(next, 1.5f);
    EXPECT_TRUE(Since(mark).empty());
    EXPECT_FLOAT_EQ(popover.scale, 1.5f) << "kept for the next opening";
}

TEST_F(PopoverTest, DeactivationHidesOnlyAfterTheFirst120Ms) {
    HWND other = owner;
    Open(PopoverKind::Sound);
    // now drives the panel's fake clock. This first deactivation comes 50 ms after opening.
    now += 50;
    SendMessageW(popover.Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(popover.visible) << "the click that opened it may still be settling";
    now += 70;
    // The panel is in front again when 120 ms have passed, so the later check keeps it open.
    foreground = popover.Window();
    Pump(200);
    EXPECT_TRUE(popover.visible) << "back in front when looked at again";

    // Reopened and deactivated at 50 ms with another window in front: the check at 120 ms hides
    // it.
    now += 10;
    Open(PopoverKind::Sound);
    now += 50;
    SendMessageW(popover.Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    foreground = other;
    now += 70;
    Pump(200);
    EXPECT_FALSE(popover.visible) << "another window is in front after 120 ms";

    Open(PopoverKind::Wifi);
    now += 500;
    // Well past 120 ms, deactivation still must not hide while the password prompt is up. Once
    // modalOpen is cleared, the same message hides the panel at once.
    popover.modalOpen = true;
    SendMessageW(popover.Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_TRUE(popover.visible) << "never while the key prompt runs";
    popover.modalOpen = false;
    SendMessageW(popover.Window(), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(popover.visible);
}

TEST_F(PopoverTest, VolumeDragSetsEveryStepAndUnmutesOnlyAboveOnePercent) {
    Open(PopoverKind::Sound);
    const HitItem* track = Hit(101);
    ASSERT_NE(track, nullptr);
    // The track spans 14–290, 276 px wide, so x = 83 gives (83 − 14) / 276 = 0.25, x = 152 gives
    // 0.5 and x = 16 about 0.007.
    EXPECT_FLOAT_EQ(popover.volumeTrack.left, 14.0f);
    EXPECT_FLOAT_EQ(popover.volumeTrack.right, 290.0f);
    const size_t mark = Mark();
    Post(WM_LBUTTONDOWN, 83, 60);  // t 0.25
    Post(WM_MOUSEMOVE, 14, 60);    // t 0: shown muted, the endpoint is not muted
    EXPECT_TRUE(popover.muted);
    Post(WM_MOUSEMOVE, 400, 60);  // beyond the track: 1
    Post(WM_LBUTTONUP, 16, 60);   // t 0.007: above 0.005, not above 0.01
    EXPECT_FALSE(popover.muted);
    EXPECT_EQ(popover.dragSlider, 0);
    // Each press, move and release writes the level and reports a change. An unmute is sent only
    // for levels above 0.01, so it follows 0.25 and 1.00 but not 0.00 or 0.01. Levels are logged
    // to two decimals, so 0.007 reads 0.01.
    EXPECT_EQ(Only(Since(mark), {L"setVolume", L"setMute", L"statusChanged"}),
              (Log{L"setVolume 0.25", L"setMute 0", L"statusChanged", L"setVolume 0.00", L"statusChanged",
                   L"setVolume 1.00", L"setMute 0", L"statusChanged", L"setVolume 0.01", L"statusChanged"}));

    // A failed level leaves the mute alone.
    endpoint->setLevelResult = E_NOTIMPL;
    const size_t failed = Mark();
    Post(WM_LBUTTONDOWN, 152, 60);
    Post(WM_LBUTTONUP, 152, 60);
    EXPECT_EQ(Only(Since(failed), {L"setVolume", L"setMute"}), (Log{L"setVolume 0.50", L"setVolume 0.50"}));

    // A click on the track is one step; the wheel steps by 4 %.
    const size_t click = Mark();
    // A click through ClickHit writes the level once and reports once.
    ClickHit(101);
    EXPECT_EQ(Only(Since(click), {L"setVolume", L"statusChanged"}), (Log{L"setVolume 0.50", L"statusChanged"}));
    const size_t wheel = Mark();
    // Each wheel notch over the panel adjusts by 0.04 and then reads the status again before
    // reporting.
    Post(WM_MOUSEWHEEL, 150, 60, MAKEWPARAM(0, WHEEL_DELTA));
    Post(WM_MOUSEWHEEL, 150, 60, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)));
    EXPECT_EQ(Only(Since(wheel), {L"adjust", L"collectStatus", L"statusChanged"}),
              (Log{L"adjustVolumeBy +0.04", L"collectStatus", L"statusChanged", L"adjustVolumeBy -0.04",
                   L"collectStatus", L"statusChanged"}));
}

TEST_F(PopoverTest, SlowReadsFillThePanelInWhenTheyAnswer) {
    // A manual-reset event holds the Bluetooth read until the test releases it.
    HANDLE radio = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A real detached thread runs the reads, so Open returns while the read is still blocked.
    popover.services.startWorker = [](std::function<void()> body) { platform::StartDetachedThread(std::move(body)); };
    popover.services.collectStatus = [] { return vantreel::SystemStatusSnapshot{}; };
    popover.services.bluetoothDevices = [this, radio] {
        WaitForSingleObject(radio, 10000);
        return machine.bluetooth;
    };
    Open(PopoverKind::Bluetooth);
    EXPECT_TRUE(popover.bluetooth.devices.empty()) << "shown while the radio has not answered";
    const int32_t before = popover.Content().height;
    SetEvent(radio);
    // Pumps in 10 ms slices, up to about 4 s, until the answer arrives and is drawn.
    for (int i = 0; i < 400 && popover.bluetooth.devices.empty(); ++i) Pump(10);
    EXPECT_EQ(popover.bluetooth.devices.size(), 2u);
    // The second device adds one 34 px row to the surface.
    EXPECT_EQ(popover.Content().height, before + 34) << "resized for its second row";

    // An answer that comes once the panel has closed counts for its kind.
    ResetEvent(radio);
    popover.services.audioOutputDevices = [this, radio] {
        WaitForSingleObject(radio, 10000);
        return machine.outputs;
    };
    Open(PopoverKind::Sound);
    popover.Hide();
    SetEvent(radio);
    for (int i = 0; i < 400 && popover.audioDevices.empty(); ++i) Pump(10);
    // The late answer still sets the bit for its kind in answeredKinds.
    EXPECT_TRUE((popover.answeredKinds >> static_cast<int>(PopoverKind::Sound)) & 1u)
        << "its next opening does not wait for its reads again";
    CloseHandle(radio);
}

TEST_F(PopoverTest, BrightnessDragWritesAtMostEvery50MsAndAlwaysOnRelease) {
    Open(PopoverKind::ControlCenter);
    const HitItem* track = Hit(507);
    ASSERT_NE(track, nullptr);
    const float left = popover.brightnessTrack.left;
    const float span = popover.brightnessTrack.right - left;
    // Presses go through the middle of the track's hit rectangle.
    const float y = (track->top + track->bottom) / 2;
    const size_t mark = Mark();
    // A write is made at the press, 50, and for a move only once 50 ms have passed since the last
    // write. The move at +20 ms is skipped, the one at +60 ms writes 80, and the release at +70 ms
    // writes 90 regardless of the interval.
    Post(WM_LBUTTONDOWN, left + span * 0.5f, y);
    now += 20;
    Post(WM_MOUSEMOVE, left + span * 0.6f, y);
    now += 40;
    Post(WM_MOUSEMOVE, left + span * 0.8f, y);
    now += 10;
    Post(WM_LBUTTONUP, left + span * 0.9f, y);
    EXPECT_EQ(Only(Since(mark), {L"setDisplayBrightness"}),
              (Log{L"setDisplayBrightness 50", L"setDisplayBrightness 80", L"setDisplayBrightness 90"}));
    EXPECT_EQ(popover.brightness.percent, 90);
    EXPECT_EQ(GetCapture(), nullptr);
    // A click on the track is a press and a release there.
    now += 100;
    const size_t click = Mark();
    ClickHit(507);
    EXPECT_EQ(Only(Since(click), {L"setDisplayBrightness"}),
              (Log{L"setDisplayBrightness 50", L"setDisplayBrightness 50"}));

    // A display that stopped answering DDC: pressing where the track was does nothing.
    popover.brightness.supported = false;
    const size_t unsupported = Mark();
    Post(WM_LBUTTONDOWN, left + span * 0.2f, y);
    EXPECT_EQ(popover.dragSlider, 0);
    Post(WM_LBUTTONUP, left + span * 0.2f, y);
    EXPECT_TRUE(Only(Since(unsupported), {L"setDisplayBrightness"}).empty());
    EXPECT_EQ(popover.brightness.percent, 50);

    // A release inside with no hit does nothing; one on the shadow margin hides.
    const size_t inside = Mark();
    Post(WM_LBUTTONUP, 2, 2);
    EXPECT_TRUE(popover.visible);
    EXPECT_TRUE(Since(inside).empty());
    Post(WM_LBUTTONUP, -7, 40);
    EXPECT_FALSE(popover.visible);
}

TEST_F(PopoverTest, SoundBluetoothBatteryAndCalendarClicks) {
    Open(PopoverKind::Sound);
    size_t mark = Mark();
    // The mute button writes, reads the status again and reports.
    ClickHit(102);
    EXPECT_EQ(Only(Since(mark), {L"setMute", L"collectStatus", L"statusChanged"}),
              (Log{L"setMute 1", L"collectStatus", L"statusChanged"}));
    mark = Mark();
    // Choosing the second output makes it the default endpoint, then reads both the status and the
    // device list again.
    ClickHit(103, 1);
    EXPECT_EQ(Since(mark), (Log{L"setDefaultEndpoint {0.0.0.00000000}.{bb}", L"collectStatus", L"audioOutputDevices",
                                L"statusChanged"}));
    // The outputs are gone, so a click made from an old hit on row 1 finds no device and does
    // nothing.
    machine.outputs.clear();
    popover.audioDevices.clear();
    mark = Mark();
    popover.OnClick(HitItem{103, 14, 118, 290, 148, 1}, 100, 130);
    EXPECT_TRUE(Since(mark).empty()) << "a stale row does nothing";
    mark = Mark();
    // The panel hides before the settings page opens.
    ClickHit(104);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"open ms-settings:sound"})) << "hidden first, then opened";

    Open(PopoverKind::Bluetooth);
    mark = Mark();
    // The Bluetooth switch writes the radio state, then reads the status and the devices again.
    ClickHit(301);
    EXPECT_EQ(Since(mark), (Log{L"setRadioState 3 0", L"collectStatus", L"bluetoothDevices", L"statusChanged"}));
    ClickHit(302);
    Open(PopoverKind::Battery);
    ClickHit(401);
    // The whole log is filtered here: the sound, Bluetooth and battery settings rows each opened
    // their page.
    EXPECT_EQ(Only(log, {L"open"}),
              (Log{L"open ms-settings:sound", L"open ms-settings:bluetooth", L"open ms-settings:powersleep"}));

    // The calendar opens on January 2026.
    today = {2026, 1, 4, 15, 8, 0, 0, 0};
    Open(PopoverKind::Calendar);
    // Going back from January wraps to December of the previous year. Two steps forward reach
    // February 2026, and 602 returns to January.
    ClickHit(601);
    EXPECT_EQ(std::make_pair(popover.calendarYear, popover.calendarMonth), std::make_pair(2025, 12));
    ClickHit(603);
    ClickHit(603);
    EXPECT_EQ(std::make_pair(popover.calendarYear, popover.calendarMonth), std::make_pair(2026, 2));
    ClickHit(602);
    EXPECT_EQ(std::make_pair(popover.calendarYear, popover.calendarMonth), std::make_pair(2026, 1));
    // Forward from December wraps to January of the next year: 2026-12 becomes 2027-1.
    popover.calendarMonth = 12;
    ClickHit(603);
    EXPECT_EQ(std::make_pair(popover.calendarYear, popover.calendarMonth), std::make_pair(2027, 1));
    mark = Mark();
    ClickHit(605);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"open ms-settings:dateandtime"}));

    // Without the owner's callback the system's own pane opens.
    Open(PopoverKind::Calendar);
    mark = Mark();
    ClickHit(604);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"winKey N"}));
    popover.callbacks.onOpenNotificationCenter = [this] { log.push_back(L"openCenter"); };
    Open(PopoverKind::Calendar);
    mark = Mark();
    ClickHit(604);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"openCenter"}));
}

TEST_F(PopoverTest, WifiSwitchScanAndNetworks) {
    Open(PopoverKind::Wifi);
    const RECT opened = WindowRect();
    size_t mark = Mark();
    // A manual scan reads with a fresh scan and shows a status line without resizing the window.
    ClickHit(202);
    EXPECT_EQ(Since(mark), (Log{L"collectStatus", L"scanWifi 1"}));
    EXPECT_EQ(popover.statusLine, L"正在扫描附近无线网络...");
    EXPECT_EQ(WindowRect().bottom, opened.bottom) << "the scan does not resize";
    mark = Mark();
    Pump(1700);
    // Timer 2 reads again without a scan and clears the line.
    EXPECT_EQ(Since(mark), (Log{L"collectStatus", L"scanWifi 0", L"statusChanged"})) << "timer 2 at 1500 ms";
    EXPECT_TRUE(popover.statusLine.empty());

    // Nine networks: the wheel scrolls to at most the third.
    for (int i = 0; i < 4; ++i) Post(WM_MOUSEWHEEL, 100, 100, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)));
    EXPECT_EQ(popover.wifiScroll, 2);
    Post(WM_MOUSEWHEEL, 100, 100, MAKEWPARAM(0, WHEEL_DELTA));
    EXPECT_EQ(popover.wifiScroll, 1);
    // The scroll is reset and the panel redrawn so that row indexes match the network list again.
    popover.wifiScroll = 0;
    popover.Redraw();

    mark = Mark();
    // Clicking the connected network disconnects it, reads again, names it in the line and starts
    // the Wi-Fi timer.
    ClickHit(203, 0);  // Cafe, connected
    EXPECT_EQ(Since(mark), (Log{L"disconnectWifi", L"collectStatus", L"scanWifi 0", L"statusChanged"}));
    EXPECT_EQ(popover.statusLine, L"已断开「Cafe」");
    EXPECT_TRUE(TimerRunning(TopBarPopover::kWifiTimer));

    mark = Mark();
    // An open network connects with an empty key. When the machine refuses to start, the line
    // reports the failure.
    ClickHit(203, 3);  // Guest, open
    EXPECT_EQ(Since(mark), (Log{L"connectWifi Guest []", L"statusChanged"}));
    EXPECT_EQ(popover.statusLine, L"正在连接「Guest」...");
    machine.connectStarts = false;
    ClickHit(203, 3);
    EXPECT_EQ(popover.statusLine, L"无法连接「Guest」") << "a refused connection says so";

    // A secured network with no profile asks for a key and connects with the answer. modalOpen is
    // clear once the prompt returns.
    machine.promptAnswer = L"secret";
    mark = Mark();
    ClickHit(203, 2);  // Office, secured without a profile
    EXPECT_EQ(Since(mark), (Log{L"prompt Office", L"connectWifi Office [secret]", L"statusChanged"}));
    EXPECT_FALSE(popover.modalOpen);
    EXPECT_TRUE(TimerRunning(TopBarPopover::kWifiTimer));

    // Cancelled, or confirmed empty: nothing is connected, no line, no timer.
    for (std::optional<std::wstring> answer : {std::optional<std::wstring>(), std::optional<std::wstring>(L"")}) {
        machine.promptAnswer = answer;
        popover.statusLine.clear();
        mark = Mark();
        ClickHit(203, 2);
        EXPECT_EQ(Since(mark), (Log{L"prompt Office"}));
        EXPECT_TRUE(popover.statusLine.empty());
        EXPECT_FALSE(TimerRunning(TopBarPopover::kWifiTimer));
    }

    // A click that arrives while the prompt runs does nothing.
    const HitItem lab = *Hit(203, 4);
    // The prompt sends a click on Lab from inside itself. That click must be ignored, and only
    // Office connects.
    popover.services.promptWifiPassword = [&](HINSTANCE, HWND, const std::wstring& ssid, float) {
        log.push_back(L"prompt " + ssid);
        SendMessageW(popover.Window(), WM_LBUTTONUP, 0,
                     MAKELPARAM(static_cast<int>(lab.left + 34), static_cast<int>(lab.top + 30)));
        return std::optional<std::wstring>(L"pw");
    };
    mark = Mark();
    ClickHit(203, 2);
    EXPECT_EQ(Since(mark), (Log{L"prompt Office", L"connectWifi Office [pw]", L"statusChanged"}));

    // Switching off and on.
    mark = Mark();
    // Switching off reads again and adds a 24 px status line to the window.
    ClickHit(201);
    EXPECT_EQ(Since(mark), (Log{L"setWifiEnabled 0", L"collectStatus", L"scanWifi 0", L"statusChanged"}));
    EXPECT_EQ(popover.statusLine, L"已关闭 Wi-Fi");
    EXPECT_EQ(WindowRect().bottom, opened.bottom + 24) << "the status line takes a row";
    // The machine now reports the radio off with no networks. The panel is refreshed and redrawn
    // so it offers the switch-on row 204.
    machine.wifi.radioOn = false;
    machine.wifi.networks.clear();
    popover.RefreshData(false);
    popover.Redraw();
    mark = Mark();
    ClickHit(204);
    EXPECT_EQ(Since(mark), (Log{L"setWifiEnabled 1", L"collectStatus", L"scanWifi 1", L"statusChanged"}));
    EXPECT_EQ(popover.statusLine, L"正在开启 Wi-Fi...");
    mark = Mark();
    ClickHit(205);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"open ms-settings:network-wifi"}));
}

TEST_F(PopoverTest, TrayAppsOpenCloseAndHide) {
    // The first record, Chat, is copied twice under the same path in other spellings: upper case,
    // and with forward slashes. That gives five rows.
    machine.tray.insert(machine.tray.begin() + 1, machine.tray[0]);
    machine.tray[1].key = L"C:\\APPS\\CHAT.EXE";
    machine.tray.push_back(machine.tray[0]);
    machine.tray.back().key = L"c:/apps/chat.exe";
    Open(PopoverKind::TrayApps);
    ASSERT_EQ(popover.trayApps.size(), 5u);

    size_t mark = Mark();
    // Hiding Sync stores its key in lower case. A second click removes it again.
    ClickHit(703, 2);
    EXPECT_EQ(popover.config->hiddenTrayApps, (std::vector<std::wstring>{L"c:\\apps\\sync.exe"}));
    ClickHit(703, 2);
    EXPECT_TRUE(popover.config->hiddenTrayApps.empty()) << "a second click shows it again";
    EXPECT_EQ(Since(mark),
              (Log{L"hiddenTrayAppToggled c:\\apps\\sync.exe", L"hiddenTrayAppToggled c:\\apps\\sync.exe"}));

    mark = Mark();
    // Closing the upper-case Chat row forgets the normalized key and closes the application by
    // name. All three Chat rows are removed, so case and slash direction do not matter.
    ClickHit(702, 1);
    EXPECT_EQ(Since(mark), (Log{L"forgetTrayIcon c:\\apps\\chat.exe", L"closeTrayApp Chat", L"statusChanged"}));
    ASSERT_EQ(popover.trayApps.size(), 2u) << "every row of the application goes";
    EXPECT_EQ(popover.trayApps[0].displayName, L"Sync");
    EXPECT_EQ(popover.trayApps[1].displayName, L"Music");
    // Two rows remain; the 28 is the two margins.
    EXPECT_EQ(WindowRect().bottom - WindowRect().top, 68 + 72 + 28) << "and the panel shrinks";

    mark = Mark();
    // Row 1 is now Music. Opening it hides the panel first.
    ClickHit(701, 1);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"activate Music"}));
}

TEST_F(PopoverTest, ReopenedBatteryAndTrayAppsShowNoEarlierStateAndActOnNoDepartedApp) {
    // The first openings read a charging battery and the tray applications.
    machine.status.acOnline = true;  // what the first openings read: charging, three applications
    Open(PopoverKind::Battery);
    Open(PopoverKind::TrayApps);
    std::function<void()> lateReads;  // reopened, the reads come late: when the test runs them
    // From now on each worker body is stored rather than run, so the reopened panels show before
    // their reads answer.
    popover.services.startWorker = [&](std::function<void()> body) { lateReads = std::move(body); };
    Open(PopoverKind::Battery);
    // Pixel (20, 55) on the reopened battery panel has a low green channel, so the charging bar
    // from the earlier read is not drawn.
    EXPECT_LT(SurfacePixel(popover.Content().surface, 20, 55).g, 100) << "no green bar of the charging read before";
    Open(PopoverKind::TrayApps);
    // No row hits (ids above 700) are shown until the reads answer.
    EXPECT_EQ(std::ranges::count_if(popover.hits, [](const HitItem& h) { return h.id > 700; }), 0)
        << "no rows read before";
    lateReads();
    Pump();
    // Chat has quit by the time of the clicks, while its row is still shown.
    machine.trayQuit = {L"c:\\apps\\chat.exe"};  // Chat quits while its row shows, before the monitor notices
    for (const int32_t id : {703, 702, 701}) ClickHit(id, 0);
    // The "hid" prefix also matches "hidden", so neither a key toggle nor a panel hide happened.
    // The earlier openings switched kinds in place and logged no hide, so filtering the whole log
    // is enough.
    EXPECT_EQ(Only(log, {L"hid", L"forget", L"close", L"activate"}), Log{}) << "its row does nothing";
}

class ControlCenterTest : public PopoverRig {
protected:
    // The tiles must be set before opening, because opening reads the configuration.
    void OpenTiles(std::vector<std::wstring> tiles) {
        config.controlCenterTiles = std::move(tiles);
        Open(PopoverKind::ControlCenter);
    }
};

TEST_F(ControlCenterTest, SwitchesAndSettingsTiles) {
    OpenTiles({L"wifi", L"bluetooth", L"keep_awake", L"desktop_icons", L"theme_mode", L"snip"});
    size_t mark = Mark();
    // Switching Wi-Fi off reads the networks without a scan and starts the Wi-Fi timer.
    ClickHit(501, 0);
    EXPECT_EQ(Only(Since(mark), {L"set", L"scanWifi", L"statusChanged"}),
              (Log{L"setWifiEnabled 0", L"scanWifi 0", L"statusChanged"}));
    EXPECT_TRUE(TimerRunning(TopBarPopover::kWifiTimer));
    mark = Mark();
    ClickHit(501, 1);
    EXPECT_EQ(Only(Since(mark), {L"set", L"bluetooth", L"statusChanged"}),
              (Log{L"setRadioState 3 0", L"bluetoothDevices", L"statusChanged"}));
    ClickHit(501, 2);
    EXPECT_TRUE(popover.keepAwake);
    mark = Mark();
    // The desktop-icons tile finds the desktop view, toggles it and reads the visibility again,
    // which is now off.
    ClickHit(501, 3);
    EXPECT_EQ(Since(mark), (Log{L"findDesktopView", L"toggleDesktopIcons", L"desktopIconsVisible"}));
    EXPECT_FALSE(popover.desktopIconsVisible);
    mark = Mark();
    ClickHit(501, 4);
    EXPECT_EQ(Since(mark), (Log{L"themeChange 2"})) << "dark glass asks for the light theme";
    mark = Mark();
    ClickHit(501, 5);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"open ms-screenclip:"}));

    OpenTiles({L"lock", L"project", L"bogus"});
    // Index 2 names an unknown key and index 7 is past the list, so neither click does anything
    // and the panel stays open.
    popover.OnClick(HitItem{501, 0, 0, 1, 1, 2}, 0, 0);
    popover.OnClick(HitItem{501, 0, 0, 1, 1, 7}, 0, 0);
    EXPECT_TRUE(popover.visible) << "an unknown key or index does nothing";
    mark = Mark();
    // Action tiles hide the panel first and then act.
    ClickHit(501, 0);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"lockWorkStation"}));
    OpenTiles({L"lock", L"project"});
    mark = Mark();
    ClickHit(501, 1);
    EXPECT_EQ(Since(mark), (Log{L"hidden", L"open DisplaySwitch.exe"}));
}

TEST_F(ControlCenterTest, AReopeningShowsNoEarlierStateAndActsOnNoneUntilItsAnswer) {
    OpenTiles({L"wifi", L"bluetooth"});
    popover.Hide();
    // Wi-Fi was switched off while the panel was hidden. The reopened panel still has to read
    // that.
    machine.wifi.radioOn = machine.wifi.connected = false;  // switched off elsewhere; the reads come late
    HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The status read waits on the event on a detached thread, so the panel shows before it
    // answers.
    popover.services.startWorker = [](std::function<void()> body) { platform::StartDetachedThread(std::move(body)); };
    popover.services.collectStatus = [this, answer] {
        WaitForSingleObject(answer, 10000);
        return machine.status;
    };
    Open(PopoverKind::ControlCenter);
    for (const wchar_t* tile : {L"wifi", L"bluetooth"}) {
        // Until the answer arrives, both tiles show the being-read text and neither is drawn
        // active.
        EXPECT_EQ(ControlCenterTileFaceFor(tile, ControlCenterStateOf(popover).tiles).status, kPopoverBeingRead)
            << tile;
        EXPECT_FALSE(ControlCenterTileFaceFor(tile, ControlCenterStateOf(popover).tiles).active) << tile;
    }
    EXPECT_TRUE(std::none_of(popover.hits.begin(), popover.hits.end(), [](const HitItem& hit) {
        return hit.id == 101 || hit.id == 507;
    })) << "no slider to drag from a level not read";
    // A click on the unread Wi-Fi tile must not switch it, since it has no known state to switch
    // away from.
    ClickHit(501, 0);
    EXPECT_EQ(Count(L"setWifiEnabled 0"), 0u) << "off already: the tile showed no state to switch from";
    SetEvent(answer);
    // Pumps in 10 ms slices until the panel stops waiting, then checks that the tile shows the
    // state that was read.
    for (int i = 0; i < 400 && popover.awaitingAnswer; ++i) Pump(10);
    EXPECT_EQ(ControlCenterTileFaceFor(L"wifi", ControlCenterStateOf(popover).tiles).status, L"已关闭");
    CloseHandle(answer);
}

TEST_F(ControlCenterTest, ARadioOrHotspotWhoseServiceDidNotAnswerIsUnknownAndLeftAlone) {
    // The radios' last answers said on, but they are stale.
    machine.wifi.radioStale = machine.bluetooth.radioStale = true;  // their last answers: on
    machine.hotspot = {false, false, 0, true};                      // none since the start
    OpenTiles({L"wifi", L"bluetooth", L"hotspot"});
    for (const wchar_t* tile : {L"wifi", L"bluetooth", L"hotspot"}) {
        EXPECT_EQ(ControlCenterTileFaceFor(tile, ControlCenterStateOf(popover).tiles).status, kPopoverBeingRead)
            << "not 已开启, not 不可用";
    }
    // Clicks on all three tiles write nothing.
    for (int32_t i = 0; i < 3; ++i) ClickHit(501, i);
    EXPECT_EQ(Only(log, {L"set"}), Log{}) << "no switch to the opposite of an unknown state";
    // The Wi-Fi and Bluetooth panels offer only their settings rows (205 and 302) while the radio
    // state is unknown.
    for (const PopoverKind kind : {PopoverKind::Wifi, PopoverKind::Bluetooth}) {
        Open(kind);
        EXPECT_TRUE(std::ranges::all_of(popover.hits, [](const HitItem& h) { return h.id == 205 || h.id == 302; }));
    }
}

TEST_F(ControlCenterTest, PowerModeStepsToTheNextScheme) {
    OpenTiles({L"power_mode"});
    size_t mark = Mark();
    // With schemes[1] active, a click activates the scheme after it and then reads the summary
    // again.
    ClickHit(501, 0);
    EXPECT_EQ(Since(mark), (Log{L"powerSchemes", L"setActivePowerScheme 3", L"powerSchemeSummary"}));

    // With no scheme active, the second one is chosen.
    machine.schemes[1].active = false;
    mark = Mark();
    ClickHit(501, 0);
    EXPECT_EQ(Since(mark), (Log{L"powerSchemes", L"setActivePowerScheme 2", L"powerSchemeSummary"}))
        << "none active: the second";

    // With a single scheme there is nothing to step to, so only the reads happen.
    machine.schemes.resize(1);
    mark = Mark();
    ClickHit(501, 0);
    EXPECT_EQ(Since(mark), (Log{L"powerSchemes", L"powerSchemeSummary"})) << "one scheme: only read again";
}

TEST_F(ControlCenterTest, HotspotSwitchesOnItsOwnThread) {
    std::atomic<int> switches{0};
    // The service lambda holds a copy of this token, so use_count shows whether the copy handed to
    // the thread was released.
    auto token = std::make_shared<int>(0);
    popover.services.setHotspotEnabled = [this, &switches, token](bool on) {
        machine.hotspot = machine.hotspotAfterSwitch;
        ++switches;
        return on;
    };
    // The baseline already includes the copy held by the installed service.
    const long baseline = token.use_count();
    OpenTiles({L"hotspot", L"screen_off"});
    EXPECT_EQ(Count(L"hotspotStatus"), 1u);
    // The first click starts a switch towards on. The second click comes while switching and
    // starts nothing.
    ClickHit(501, 0);
    EXPECT_TRUE(popover.hotspotSwitching);
    EXPECT_TRUE(popover.hotspotTarget);
    ClickHit(501, 0);
    for (int i = 0; i < 200 && switches.load() == 0; ++i) Sleep(5);
    // Timer 4 ends the switch and reads the hotspot again, giving the state set by the switch: on,
    // with three clients.
    Pump(1900);
    EXPECT_EQ(switches.load(), 1) << "a second click while switching is ignored";
    EXPECT_FALSE(popover.hotspotSwitching) << "timer 4 ends the switch";
    EXPECT_EQ(Count(L"hotspotStatus"), 2u);
    EXPECT_TRUE(popover.hotspot.on);
    EXPECT_EQ(popover.hotspot.clientCount, 3u);
    EXPECT_EQ(token.use_count(), baseline) << "the thread freed what it was given";

    // A switch that throws on its thread leaves the process running.
    std::atomic<bool> thrown{false};
    // The switch now throws on its thread. The thread catches it and releases the token's copy.
    popover.services.setHotspotEnabled = [&thrown, token](bool) -> bool {
        thrown = true;
        throw std::runtime_error("tethering failed");
    };
    const long withThrower = token.use_count();
    ClickHit(501, 0);
    for (int i = 0; i < 200 && !thrown.load(); ++i) Sleep(5);
    // Gives the thread time to finish after it has set the flag.
    Sleep(50);
    EXPECT_TRUE(thrown.load());
    EXPECT_EQ(token.use_count(), withThrower);

    // No thread: the tile does not stay "switching".
    Pump(1900);
    // A thread that cannot start must clear the switching state and the timer, and release the
    // request.
    popover.services.startThread = [this](LPTHREAD_START_ROUTINE, void*) {
        log.push_back(L"startThread");
        return false;
    };
    ClickHit(501, 0);
    EXPECT_EQ(Count(L"startThread"), 1u);
    EXPECT_FALSE(popover.hotspotSwitching);
    EXPECT_FALSE(TimerRunning(TopBarPopover::kHotspotTimer));
    EXPECT_EQ(token.use_count(), withThrower) << "and the request is freed";
    // A start that throws std::system_error also leaves the tile out of the switching state.
    popover.services.startThread = [](LPTHREAD_START_ROUTINE, void*) -> bool {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    ClickHit(501, 0);
    EXPECT_FALSE(popover.hotspotSwitching);

    // The screen goes dark 220 ms after the panel hid, once.
    const size_t mark = Mark();
    // The screen-off tile hides the panel at once. Its timer outlives the hide and fires once 220
    // ms later; the second 300 ms pump adds no further call.
    ClickHit(501, 1);
    EXPECT_EQ(Since(mark), (Log{L"hidden"}));
    Pump(300);
    Pump(300);
    EXPECT_EQ(Count(L"monitorPowerOff"), 1u);
}

}  // namespace
