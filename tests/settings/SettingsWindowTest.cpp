// The settings window as a real window in this process: pointer messages at
// DIP x scale, what each control hands to its owner, the pixels it paints, and
// (through a whole dock) changes made elsewhere while it is open.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/StartupTask.h"
#include "config/ConfigFile.h"
#include "config/PathText.h"
#include "dock/DockWindow.h"
#include "settings/FooterNotice.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPaintKit.h"
#include "settings/SettingsWindow.h"
#include "render/PaintedPictures.h"
#include "render/GraphicsDevice.h"
#include "render/WallpaperLuminance.h"
#include "support/TestSupport.h"

using namespace testing_support;

namespace {

// Takes every message already queued for this thread's windows and dispatches it, then returns at
// once. It does not wait for anything posted later, so callers that need a later frame loop around
// it with a sleep.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Turns a point in DIP into the client pixels the window's handlers see, rounding each axis. For
// example, at scale 1.5 the point (100, 470) becomes (150, 705). The x value goes in the low word
// and y in the high word.
LPARAM At(const SettingsWindow& window, float x, float y) {
    float s = window.Scale();
    return MAKELPARAM(static_cast<int>(std::lround(x * s)), static_cast<int>(std::lround(y * s)));
}

// SendMessageW runs the window's handler before it returns, so every check after a Send sees its
// effect. Only a press carries MK_LBUTTON; moves and releases carry no key flags.
void Send(SettingsWindow& window, UINT message, float x, float y) {
    SendMessageW(window.Window(), message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, At(window, x, y));
}

// A press and a release at one point, then the repaint that rebuilds the hit list.
void Click(SettingsWindow& window, float x, float y) {
    // When a click closes the window (the Done button), Window() is null afterwards, so the
    // repaint is skipped. Otherwise UpdateWindow paints at once, so the next ItemOf reads the new
    // page's elements.
    Send(window, WM_LBUTTONDOWN, x, y);
    Send(window, WM_LBUTTONUP, x, y);
    if (window.Window()) UpdateWindow(window.Window());
}

// The element of hit id `id` (and `index`) as the last paint recorded it;
// id 0 when the page shows none. Tests find controls by it, so a row added
// to a page moves nothing they click.
HitItem ItemOf(const SettingsWindow& window, int32_t id, int32_t index = 0) {
    // The first element matching both id and index wins.
    for (const HitItem& item : window.HitItems()) {
        if (item.id == id && item.index == index) return item;
    }
    return HitItem{};
}

// For example, an element from 100 to 140 gives 120.
float MiddleY(const HitItem& item) { return (item.top + item.bottom) / 2; }

void ClickItem(SettingsWindow& window, int32_t id, int32_t index = 0) {
    const HitItem item = ItemOf(window, id, index);
    // EXPECT rather than ASSERT, so a missing element fails the test and the click below is still
    // sent.
    EXPECT_NE(item.id, 0) << "no element " << id << "/" << index << " on the page";
    Click(window, (item.left + item.right) / 2, MiddleY(item));
}

// A slider's row, at `x` along it.
void SendToSlider(SettingsWindow& window, UINT message, int32_t slider, float x) {
    // Only x comes from the caller; y is the middle of the slider's recorded row. Callers
    // therefore pick a position along the track in DIP, such as 218 for its left end.
    Send(window, message, x, MiddleY(ItemOf(window, slider)));
}

// The sidebar's entries share one hit id and differ by index, so a page switch is an ordinary
// click followed by a repaint.
void ShowSection(SettingsWindow& window, int section) { ClickItem(window, SettingsWindow::kHitSection, section); }

// The screen's pixel at a client point in DIP, as the display shows it.
COLORREF ScreenPixel(const SettingsWindow& window, float x, float y) {
    // Rounds the same way as At, so this reads the pixel a click at the same DIP point would hit.
    POINT p = {static_cast<LONG>(std::lround(x * window.Scale())), static_cast<LONG>(std::lround(y * window.Scale()))};
    ClientToScreen(window.Window(), &p);
    // Reads the whole screen's DC, so a window lying over the point changes the result; WindowsAt
    // reports such windows.
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return c;
}

// Allows up to 3 in each channel. For example, (243,243,247) counts as near (241,243,247).
bool Near(COLORREF c, int r, int g, int b) {
    return std::abs(GetRValue(c) - r) <= 3 && std::abs(GetGValue(c) - g) <= 3 && std::abs(GetBValue(c) - b) <= 3;
}

// For a colour that is not there: the window itself and every visible
// top-level window over the point, topmost first.
std::string WindowsAt(const SettingsWindow& window, float x, float y) {
    POINT p = {static_cast<LONG>(std::lround(x * window.Scale())), static_cast<LONG>(std::lround(y * window.Scale()))};
    ClientToScreen(window.Window(), &p);
    std::string text = "at " + std::to_string(p.x) + "," + std::to_string(p.y) + "; settings window " +
                       (IsWindowVisible(window.Window()) ? "shown" : "hidden") + (IsIconic(window.Window()) ? ", minimised" : "");
    // Walks the top-level windows in z-order from the top. The walk stops once it reaches the
    // settings window, so only windows above it get listed; if the settings window is hidden or
    // misses the point, the walk runs to the bottom.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        RECT r = {};
        char name[128] = {};
        if (!IsWindowVisible(w) || !GetWindowRect(w, &r) || !PtInRect(&r, p)) continue;
        GetClassNameA(w, name, sizeof(name));
        text += std::string("; over it: ") + name + " (" + std::to_string(r.left) + "," + std::to_string(r.top) + " - " +
                std::to_string(r.right) + "," + std::to_string(r.bottom) + ", ex-style " +
                std::to_string(GetWindowLongW(w, GWL_EXSTYLE)) + ")";
        if (w == window.Window()) break;
    }
    return text;
}

// The display takes a drawn frame a moment later than the paint returns.
void ExpectColour(const SettingsWindow& window, float x, float y, int r, int g, int b, const char* what) {
    COLORREF c = ScreenPixel(window, x, y);
    // Polls every 20 ms for up to 3 s, pumping messages between reads so pending paints run. It
    // stops as soon as the colour matches.
    for (ULONGLONG end = GetTickCount64() + 3000; !Near(c, r, g, b) && GetTickCount64() < end;) {
        Pump();
        Sleep(20);
        c = ScreenPixel(window, x, y);
    }
    EXPECT_TRUE(Near(c, r, g, b)) << what << ": (" << int(GetRValue(c)) << "," << int(GetGValue(c)) << ","
                                  << int(GetBValue(c)) << "), " << WindowsAt(window, x, y);
}

// Counts the program's calls of LoadImageW through its import slot (Wine
// keeps no count of a process's icon handles).
extern "C" HANDLE(WINAPI* __imp_LoadImageW)(HINSTANCE, LPCWSTR, UINT, int, int, UINT);
using LoadImageCall = decltype(__imp_LoadImageW);
// The slot's own value while the counter is swapped in; CountedLoadImage forwards every call to
// it.
LoadImageCall g_realLoadImage = nullptr;
// Never reset: it counts every call made while the counter is in the slot, over the whole run.
int g_imageLoads = 0;
HANDLE WINAPI CountedLoadImage(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags) {
    // The count goes up before the call is forwarded with unchanged arguments, so the program
    // still gets its images.
    ++g_imageLoads;
    return g_realLoadImage(module, name, type, cx, cy, flags);
}
// Makes the import slot writable, puts `to` in it, and returns what was there before. Passing that
// returned value back restores the slot.
LoadImageCall SwapLoadImage(LoadImageCall to) {
    DWORD old = 0;
    VirtualProtect(&__imp_LoadImageW, sizeof(to), PAGE_READWRITE, &old);
    std::swap(to, __imp_LoadImageW);
    return to;
}

class SettingsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The whole set of auto-start hooks is copied so TearDown can put it back after this
        // fixture's replacements.
        savedAutoStart_ = AutoStartSystem();
        // No task store and no Run value may change here: auto-start is off and
        // every attempt to turn it on fails, as on a system that refuses it.
        AutoStartSystem().executablePath = [] { return std::wstring(); };
        AutoStartSystem().registerTask = [](const std::wstring&) { return false; };
        AutoStartSystem().isInstalled = [] { return false; };
        AutoStartSystem().uninstall = [] { return true; };
        // Any success code counts, including the one for an already-initialised thread, and each
        // one is balanced in TearDown.
        oleReady_ = SUCCEEDED(OleInitialize(nullptr));
        // An ASSERT in SetUp stops the test body from running without a graphics device.
        ASSERT_TRUE(CreateGraphicsFactories(graphics_));
        ASSERT_TRUE(graphics_.Create());
        config_.hideTaskbar = false;
    }

    void TearDown() override {
        // The window closes first; the auto-start hooks are restored after, then OLE is let go.
        window_.Close();
        AutoStartSystem() = savedAutoStart_;
        if (oleReady_) OleUninitialize();
    }

    // Each callback records its name, so tests check how many calls there were and in what order.
    // A configuration change arrives as an edit function; it is applied to config_, and committed_
    // becomes a copy of the result. committed_ therefore always holds the configuration after the
    // last reported change.
    SettingsWindow::Callbacks Recording() {
        SettingsWindow::Callbacks callbacks;
        callbacks.onChangeConfig = [this](const SettingsWindow::Callbacks::Edit& edit) {
            calls_.push_back("changed");
            edit(config_);  // as the owner applies it
            committed_ = config_;
        };
        callbacks.onToggleNativeTaskbar = [this] { calls_.push_back("taskbar"); };
        callbacks.onRestoreDefaults = [this] { calls_.push_back("defaults"); };
        return callbacks;
    }

    void Open() {
        // The window opens on config_ as it is at this moment, with the recording callbacks.
        window_.Open(GetModuleHandleW(nullptr), &graphics_, config_, Recording());
        // An ASSERT inside a helper ends only this helper, not the calling test.
        ASSERT_NE(window_.Window(), nullptr);
        // Forces the first paint now; that paint is what fills HitItems.
        UpdateWindow(window_.Window());
        ASSERT_FALSE(window_.HitItems().empty()) << "the first paint records the clickable elements";
    }

    // The hooks as they were before SetUp replaced them.
    AutoStartCalls savedAutoStart_;
    bool oleReady_ = false;
    GraphicsDevice graphics_;
    SettingsWindow window_;
    DockConfig config_;
    // Empty until the window reports a change.
    DockConfig committed_;
    // One entry per callback call: "changed", "taskbar" or "defaults".
    std::vector<std::string> calls_;
};

}  // namespace

TEST_F(SettingsWindowTest, OpensCentredAtTheFreshSizeAndReopensOnTheSameSection) {
    int calls = 1;
    while (window_.WarmNextPage(&graphics_)) ++calls;
    EXPECT_EQ(calls, 1 + 5 * 3) << "the logos, then five pages of three parts, a part a call";
    EXPECT_EQ(window_.Section(), 0) << "drawing the pages ahead opens none of them";
    // No window exists yet, so no paint has recorded any element.
    EXPECT_TRUE(window_.HitItems().empty());
    Open();
    RECT client = {};
    GetClientRect(window_.Window(), &client);
    // The client is 680 by 540 DIP; at scale 1.5 that is 1020 by 810 pixels.
    EXPECT_EQ(client.right, std::lround(680 * window_.Scale()));
    EXPECT_EQ(client.bottom, std::lround(540 * window_.Scale()));
    RECT frame = {};
    GetWindowRect(window_.Window(), &frame);
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Halving integers can shift a centre by one pixel, hence the tolerance of 1.
    EXPECT_NEAR((frame.left + frame.right) / 2, (work.left + work.right) / 2, 1);
    EXPECT_NEAR((frame.top + frame.bottom) / 2, (work.top + work.bottom) / 2, 1);

    ShowSection(window_, 2);
    EXPECT_EQ(window_.Section(), 2);
    HWND first = window_.Window();
    config_.iconSize = 60.0f;
    config_.autoStart = true;  // the file's flag; the system says otherwise
    // Opening a second time passes the new config_, with its larger icon size and its auto-start
    // flag.
    window_.Open(GetModuleHandleW(nullptr), &graphics_, config_, Recording());
    EXPECT_EQ(window_.Window(), first) << "opening an open window raises it";
    EXPECT_EQ(window_.Section(), 2);
    EXPECT_EQ(window_.Config().iconSize, 60.0f) << "with the owner's current configuration";
    EXPECT_FALSE(window_.Config().autoStart) << "the auto-start row shows the system's state";

    SendMessageW(window_.Window(), WM_CLOSE, 0, 0);
    // WM_CLOSE destroys the window, and the object drops its handle.
    EXPECT_EQ(window_.Window(), nullptr);
    // The counter is in the slot only around this one Open, so only loads made while opening this
    // new window are counted.
    g_realLoadImage = SwapLoadImage(&CountedLoadImage);
    window_.Open(GetModuleHandleW(nullptr), &graphics_, config_, Recording());
    SwapLoadImage(g_realLoadImage);
    EXPECT_EQ(window_.Section(), 2) << "a new window opens on the page it was left on";
    EXPECT_EQ(g_imageLoads, 0) << "the class took its icons once; no more are made per window";
    EXPECT_TRUE(calls_.empty());
}

TEST_F(SettingsWindowTest, EscCloseAndDoneCallNothingWhileTheButtonsCallTheirOwnCallbackFirst) {
    Open();
    SendMessageW(window_.Window(), WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(window_.Window(), nullptr);
    Open();
    SendMessageW(window_.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(window_.Window(), nullptr);
    Open();
    // Done is a hit element like any other; clicking it closes the window without any callback.
    ClickItem(window_, SettingsWindow::kHitDone);
    EXPECT_EQ(window_.Window(), nullptr);
    EXPECT_TRUE(calls_.empty());

    // A hidden tray app makes the restore-tray button appear on page 3.
    config_.hiddenTrayApps = {L"c:\\tray.exe"};
    Open();
    ShowSection(window_, 3);
    ClickItem(window_, SettingsWindow::kHitToggleTaskbar);  // beside the tray button
    EXPECT_EQ(calls_, (std::vector<std::string>{"taskbar"}));
    // Restoring the defaults reports only "defaults". config_ is left untouched, because
    // onChangeConfig is not called.
    ClickItem(window_, SettingsWindow::kHitRestoreDefaults);
    EXPECT_EQ(calls_, (std::vector<std::string>{"taskbar", "defaults"})) << "and never a configuration change";
}

TEST_F(SettingsWindowTest, SwitchesSegmentsTilesAndTheTrayButtonCommitAtOnce) {
    config_.hiddenTrayApps = {L"c:\\tray.exe"};
    Open();
    // The click turns magnification off, so committed_ shows it false. That makes the magnify
    // slider inert for the lines below.
    ClickItem(window_, SettingsWindow::kHitMagnify);
    ASSERT_EQ(calls_.size(), 1u);
    EXPECT_FALSE(committed_.magnifyEnabled);
    float scaleBefore = window_.Config().magnifyScale;
    // x = 428 DIP lies on the track; the same point moves the icon-size slider in the drag test.
    SendToSlider(window_, WM_LBUTTONDOWN, kSliderMagnify, 428);  // while inert
    EXPECT_EQ(window_.DraggedSlider(), 0) << "an inert slider takes no press";
    SendToSlider(window_, WM_LBUTTONUP, kSliderMagnify, 428);
    EXPECT_EQ(calls_.size(), 1u);
    EXPECT_EQ(window_.Config().magnifyScale, scaleBefore);

    ShowSection(window_, 1);
    // Each segment click commits, including the second click on the already selected 0. Together
    // with the magnify click that makes 5 calls.
    for (int theme : {1, 2, 0, 0}) {
        ClickItem(window_, SettingsWindow::kHitTheme, theme);
        EXPECT_EQ(committed_.theme, theme);
    }
    EXPECT_EQ(calls_.size(), 5u) << "the selected segment commits again";

    ShowSection(window_, 2);
    // Each tile click toggles that tile's key in controlCenterTiles; after both clicks the list is
    // exactly the eight keys below.
    ClickItem(window_, SettingsWindow::kHitTile, 9);  // 深浅模式
    ClickItem(window_, SettingsWindow::kHitTile, 4);  // 保持亮屏
    EXPECT_EQ(committed_.controlCenterTiles,
              (std::vector<std::wstring>{L"wifi", L"bluetooth", L"snip", L"lock", L"keep_awake", L"screen_off",
                                         L"theme_mode", L"desktop_icons"}));

    ShowSection(window_, 3);
    ClickItem(window_, SettingsWindow::kHitTopBar);  // the top bar off
    EXPECT_FALSE(committed_.showTopBar);
    size_t before = calls_.size();
    // These rows sit below the top-bar switch that was just turned off.
    for (int32_t id : {SettingsWindow::kHitReserveSpace, SettingsWindow::kHitOriginalTrayIcons, SettingsWindow::kHitLunar}) {
        ClickItem(window_, id);
    }
    EXPECT_EQ(calls_.size(), before) << "the rows below an absent top bar take no clicks";
    // The window's own copy keeps their values, so inert rows were neither committed nor changed
    // locally.
    EXPECT_TRUE(window_.Config().topBarReserveSpace);
    EXPECT_TRUE(window_.Config().showLunarCalendar);

    auto button = [&](int32_t id) { return ItemOf(window_, id); };
    // Element 30 is 206 DIP wide while the tray button is shown and 184 DIP once it is gone, 22
    // DIP narrower.
    EXPECT_FLOAT_EQ(button(30).right - button(30).left, 206.0f);
    ClickItem(window_, SettingsWindow::kHitRestoreTray);
    EXPECT_TRUE(committed_.hiddenTrayApps.empty());
    EXPECT_EQ(button(31).id, 0) << "the tray button is gone";
    EXPECT_FLOAT_EQ(button(30).right - button(30).left, 184.0f);
}

TEST_F(SettingsWindowTest, EverySwitchRowFlipsItsOwnSettingAndNoOther) {
    // The top bar's own switch comes last: it makes the rows below it inert.
    const std::vector<std::pair<int32_t, bool DockConfig::*>> rows = {
        {SettingsWindow::kHitMagnify, &DockConfig::magnifyEnabled},
        {SettingsWindow::kHitMacIcons, &DockConfig::useMacIcons},
        {SettingsWindow::kHitHideTaskbar, &DockConfig::hideTaskbar},
        {SettingsWindow::kHitHideOnFullscreen, &DockConfig::hideDockOnFullscreen},
        {SettingsWindow::kHitBrightness, &DockConfig::ccShowBrightness},
        {SettingsWindow::kHitVolume, &DockConfig::ccShowVolume},
        {SettingsWindow::kHitReserveSpace, &DockConfig::topBarReserveSpace},
        {SettingsWindow::kHitOriginalTrayIcons, &DockConfig::topBarOriginalTrayIcons},
        {SettingsWindow::kHitLunar, &DockConfig::showLunarCalendar},
        {SettingsWindow::kHitDoNotDisturb, &DockConfig::doNotDisturb},
        {SettingsWindow::kHitTopBar, &DockConfig::showTopBar},
    };
    // Each row is searched for on every page and clicked wherever it appears.
    Open();
    size_t clicked = 0;
    for (int section = 0; section < 5; ++section) {
        ShowSection(window_, section);
        for (const auto& [id, setting] : rows) {
            const auto& items = window_.HitItems();
            // Matches by id alone and ignores index.
            auto item = std::find_if(items.begin(), items.end(), [id = id](const HitItem& i) { return i.id == id; });
            if (item == items.end()) continue;
            // The expected configuration is the window's own one with just this field flipped. A
            // click that changes any other field therefore fails the equality.
            DockConfig expected = window_.Config();
            expected.*setting = !(expected.*setting);
            Click(window_, (item->left + item->right) / 2, (item->top + item->bottom) / 2);
            EXPECT_TRUE(committed_ == expected) << "row " << id;
            ++clicked;
        }
    }
    // Counts rows found across all five pages. A row on no page, or on two pages, changes the
    // total.
    EXPECT_EQ(clicked, rows.size());
}

TEST_F(SettingsWindowTest, AFailedAutoStartShowsOff) {
    Open();
    ShowSection(window_, 3);
    // With the refusing hooks from SetUp, registerTask fails. A change is still reported, with
    // autoStart left off.
    ClickItem(window_, SettingsWindow::kHitAutoStart);
    ASSERT_FALSE(calls_.empty());
    EXPECT_FALSE(window_.Config().autoStart) << "the system refused: the switch stays off";
    EXPECT_FALSE(committed_.autoStart);

    bool installed = false;
    // The hooks are replaced while the window is open. The next click uses the new ones without a
    // reopen, so the window looks them up at click time.
    AutoStartSystem().executablePath = [] { return std::wstring(L"C:\\vantreel.exe"); };
    // Registering marks the task installed and reports success.
    AutoStartSystem().registerTask = [&](const std::wstring&) { return installed = true; };
    AutoStartSystem().isInstalled = [&] { return installed; };
    AutoStartSystem().uninstall = [&] { installed = false; return true; };
    ClickItem(window_, SettingsWindow::kHitAutoStart);
    EXPECT_TRUE(installed);
    EXPECT_TRUE(committed_.autoStart);
    ClickItem(window_, SettingsWindow::kHitAutoStart);
    EXPECT_FALSE(installed);
    EXPECT_FALSE(committed_.autoStart);
}

TEST_F(SettingsWindowTest, OpensBeforeTheSystemAnswersAndThenShowsItsAutoStartState) {
    HANDLE answer = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The query blocks until the event is set. If Open made this query on this thread, Open would
    // never return.
    AutoStartSystem().isInstalled = [answer] { return WaitForSingleObject(answer, INFINITE) == WAIT_OBJECT_0; };
    Open();
    EXPECT_FALSE(window_.Config().autoStart) << "the stored flag until the system says";
    SetEvent(answer);
    // Blocks for messages and dispatches them until the window's copy shows auto-start on. The
    // system's answer therefore reaches the window as a message to this thread. The loop also ends
    // if WM_QUIT arrives.
    for (MSG msg; !window_.Config().autoStart && GetMessageW(&msg, nullptr, 0, 0);) DispatchMessageW(&msg);
    EXPECT_TRUE(window_.Config().autoStart);
    CloseHandle(answer);
}

TEST_F(SettingsWindowTest, ADragCommitsEveryStepAndALostCaptureEndsItWithoutALastOne) {
    Open();
    // The press alone commits a value and takes the mouse capture, the first of the three steps
    // counted below.
    SendToSlider(window_, WM_LBUTTONDOWN, kSliderIconSize, 218);  // the track's left end
    EXPECT_EQ(window_.DraggedSlider(), 1);
    EXPECT_EQ(GetCapture(), window_.Window());
    SendToSlider(window_, WM_MOUSEMOVE, kSliderIconSize, 428);
    // At 428 DIP along the track the icon size is 52.
    EXPECT_EQ(committed_.iconSize, 52.0f);
    Send(window_, WM_MOUSEMOVE, 2000, 400);  // far outside: the capture keeps the drag
    // A point past the track's right end gives 72, the value at that end.
    EXPECT_EQ(committed_.iconSize, 72.0f);
    size_t steps = calls_.size();
    EXPECT_EQ(steps, 3u);
    // Releasing capture sends the window WM_CAPTURECHANGED before it returns, which ends the drag.
    ReleaseCapture();
    EXPECT_EQ(window_.DraggedSlider(), 0);
    SendToSlider(window_, WM_MOUSEMOVE, kSliderIconSize, 300);
    // Neither this move nor the release commits, since no drag is under way.
    Send(window_, WM_LBUTTONUP, 300, 500);
    EXPECT_EQ(calls_.size(), steps) << "no step after the capture was lost";

    // A release over a track with no drag sets the value there, once.
    SendToSlider(window_, WM_LBUTTONUP, kSliderIconSize, 428);
    EXPECT_EQ(calls_.size(), steps + 1);
    EXPECT_EQ(window_.DraggedSlider(), 0);
}

TEST_F(SettingsWindowTest, PaintsTheLightAndDarkColours) {
    // With theme 2 the window paints the light colours checked below.
    config_.theme = 2;
    Open();
    Pump();
    // Each point is in DIP: the sidebar, the content area and the Done button.
    ExpectColour(window_, 100, 470, 241, 243, 247, "light sidebar");
    ExpectColour(window_, 660, 300, 249, 250, 253, "light content");
    ExpectColour(window_, 590, 500, 10, 133, 255, "accent (完成)");
    ShowSection(window_, 1);
    // Segment 1 of the theme row commits and repaints the window in dark colours; the accent stays
    // the same.
    ClickItem(window_, SettingsWindow::kHitTheme, 1);  // 深色
    UpdateWindow(window_.Window());
    Pump();
    ExpectColour(window_, 100, 470, 24, 26, 33, "dark sidebar");
    ExpectColour(window_, 660, 300, 30, 32, 40, "dark content");
    ExpectColour(window_, 590, 500, 10, 133, 255, "accent (完成)");
}

// The client's pixels as the window's DC holds them.
std::vector<uint32_t> ClientPixels(HWND window) {
    RECT client = {};
    GetClientRect(window, &client);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = client.right;
    // A negative height makes the DIB top-down, so a pixel's index is y times width plus x.
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = GetDC(window);
    HDC copy = CreateCompatibleDC(dc);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(copy, dib);
    // Copies what the window's DC holds, not what the screen shows, so windows lying over it do
    // not matter.
    BitBlt(copy, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    // The pixels are copied out here, because the section's memory goes with DeleteObject below.
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + client.right * client.bottom);
    SelectObject(copy, old);
    DeleteObject(dib);
    DeleteDC(copy);
    ReleaseDC(window, dc);
    return pixels;
}

// A page kept by its window and one painted before a window opened show the
// pixels of the page drawn afresh.
TEST_F(SettingsWindowTest, KeptPagesShowThePixelsOfFreshlyDrawnOnes) {
    Open();
    const std::vector<uint32_t> fresh = ClientPixels(window_.Window());
    // The page must not be blank: more than 1000 pixels must differ from the first one.
    ASSERT_GT(std::count_if(fresh.begin(), fresh.end(), [&](uint32_t p) { return p != fresh[0]; }), 1000);
    ShowSection(window_, 3);
    // Returning to page 0 shows the page the window kept.
    ShowSection(window_, 0);
    EXPECT_TRUE(ClientPixels(window_.Window()) == fresh) << "kept by the window";
    window_.Close();
    SettingsWindow ahead;
    // Given the configuration, the pages are drawn before any window exists.
    while (ahead.WarmNextPage(&graphics_, &config_)) {
    }
    ahead.Open(GetModuleHandleW(nullptr), &graphics_, config_, Recording());
    UpdateWindow(ahead.Window());
    EXPECT_TRUE(ClientPixels(ahead.Window()) == fresh) << "painted before the window opened";
    // The early-drawn page records as many clickable elements as the fresh one.
    EXPECT_EQ(ahead.HitItems().size(), window_.HitItems().size());
}

// A cut list's notice names the file kept aside, a dated copy's longer name
// too: all of it shows left of the footer's buttons, at 96 and 144 DPI.
TEST_F(SettingsWindowTest, TheFooterNoticeShowsWhollyLeftOfItsButtons) {
    Open();
    const std::vector<uint32_t> plain = ClientPixels(window_.Window());
    for (const std::wstring name : {L"vantreel.json.bak", L"vantreel.json.bak-20261211-153012"}) {
        const std::wstring notice = L"列表过长，已截短以便保存；原文件保留为 " + name;
        // At 7.5 DIP per character within 252 DIP, the sentence goes on one line and the file name
        // on the next. The longer name has 33 characters, which measure 247.5 DIP and still fit on
        // one line.
        EXPECT_EQ(FooterNoticeLines(notice, 252, [](const std::wstring& t) { return 7.5f * t.size(); }),
                  (std::vector<std::wstring>{L"列表过长，已截短以便保存；原文件保留为", name}));
        window_.ShowSaveNotice(notice);
        UpdateWindow(window_.Window());
        const std::vector<uint32_t> shown = ClientPixels(window_.Window());
        PictureCanvas canvas;
        SettingsPaintKit kit;
        // The footer is drawn alone at 144 DPI: 1020 = 680 × 1.5, and 84 = 56 × 1.5 for the 56-DIP
        // rectangle. That rectangle is 252 DIP wide, the width used above.
        const std::vector<uint32_t> big = painted_pictures::PaintPixels(canvas, graphics_, 1020, 84, 144, [&](auto* target) {
            BuildPaintKit(kit, target, graphics_.dwriteFactory.Get(), true, false);
            DrawFooterNotice(target, kit.dwrite, kit.caption.Get(), notice, {200, 0, 452, 56}, kit.primary.Get());
        });
        int at96[2] = {}, at144[2] = {};  // the notice's pixels left of the buttons, under them
        // Scans rows 484 to 539 of the 680-pixel-wide client and counts pixels changed by the
        // notice right of x = 176. Bucket 1 holds those at or past x = 452, where the buttons
        // start.
        for (int i = 680 * 484; i < 680 * 540; ++i) at96[i % 680 >= 452] += i % 680 > 176 && shown[i] != plain[i];
        // At 144 DPI the buttons start at 678 = 452 × 1.5; any pixel with non-zero alpha was
        // painted.
        for (size_t i = 0; i < big.size(); ++i) at144[i % 1020 >= 678] += (big[i] >> 24) > 0;
        // More than 400 notice pixels left of the buttons, and none under them, at both DPIs.
        EXPECT_EQ(std::vector<int>({at96[0] > 400, at96[1], at144[0] > 400, at144[1]}), std::vector<int>({1, 0, 1, 0}));
    }
}

namespace {

class DockWithSettings : public ::testing::Test {
protected:
    void SetUp() override {
        oleReady_ = SUCCEEDED(OleInitialize(nullptr));
        // The file lives in a temporary directory, so the tests never touch a user's
        // configuration.
        configPath_ = dir_.File(L"vantreel.json");
        DockConfig config;
        config.hideTaskbar = false;
        // Derived fixtures set fileText_ and holdAtStart_ before calling this SetUp.
        WriteFileBytes(configPath_, fileText_.empty() ? DockConfig::ToJson(config) : fileText_);
        // The dock asks for its configuration path through this function, so it loads and saves
        // the file in the temporary directory.
        dock_.configPathSource = [this] { return configPath_; };
        dock_.Hider().watchdogProgram = BinDir() + L"\\vantreel.exe";
        // The file is held before Initialize and let go only after Initialize returns; the && lets
        // go only if the dock started.
        const HANDLE hold = holdAtStart_ ? HoldFile() : nullptr;
        // The defaults that stand in for a held file would hide the taskbar.
        const bool started = dock_.Initialize(GetModuleHandleW(nullptr), holdAtStart_);
        ASSERT_TRUE(started && (!hold || CloseHandle(hold)));
        Pump();
    }

    // Another program's open without sharing.
    HANDLE HoldFile() const {
        // A share mode of 0 makes any other open of the file fail while this handle stays open.
        return CreateFileW(configPath_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    void TearDown() override {
        // Shutdown runs while OLE is still initialised.
        dock_.Shutdown();
        if (oleReady_) OleUninitialize();
    }

    bool oleReady_ = false;
    TempDir dir_;
    std::wstring configPath_;
    std::string fileText_;  // what the dock starts with; the defaults when empty
    // Also passed to Initialize, which is told that the file was held.
    bool holdAtStart_ = false;
    DockWindow dock_;
};

// A file with a cleared-notification mark (in 2022), held while the dock starts.
class DockStartedWhileTheFileIsHeld : public DockWithSettings {
protected:
    void SetUp() override {
        // The file stores the mark as a string; mark_ holds the same number.
        fileText_ = R"({"hideTaskbar": false, "clearedNotifWatermark": "133000000000000000"})";
        holdAtStart_ = true;
        DockWithSettings::SetUp();
    }
    const uint64_t mark_ = 133000000000000000ull;
};

// 330,000 hidden tray keys in 3.6 MB: the loader takes the file, but written
// one key a line it would not fit the size a configuration may have.
class DockWithLongHiddenList : public DockWithSettings {
protected:
    void SetUp() override {
        fileText_ = "{\"hideTaskbar\": false, \"hiddenTrayApps\": [";
        // Writes the keys ap0 to ap329999, separated by commas.
        for (int i = 0; i < 330000; ++i) fileText_ += (i ? ",\"ap" : "\"ap") + std::to_string(i) + "\"";
        fileText_ += "]}";
        DockWithSettings::SetUp();
    }
};

}  // namespace

TEST_F(DockWithLongHiddenList, ASwitchReachesTheFileAndARefusedSaveIsShown) {
    ASSERT_GT(fileText_.size(), 3500000u);
    // The first kept copy holds the original text byte for byte.
    const std::vector<uint8_t> kept = ReadFileBytes(ConfigCopies(configPath_).at(0));
    EXPECT_TRUE(std::string(kept.begin(), kept.end()) == fileText_) << "what the loader cut is kept";
    // Hotkey 2 opens the dock's settings window.
    SendMessageW(dock_.InputWindow(), WM_HOTKEY, 2, 0);  // Ctrl+Alt+comma
    SettingsWindow& settings = dock_.Settings();
    ASSERT_NE(settings.Window(), nullptr);
    UpdateWindow(settings.Window());
    ClickItem(settings, SettingsWindow::kHitMagnify);
    // The click turned magnification off, and the file shows it at once.
    EXPECT_FALSE(LoadConfig(configPath_).magnifyEnabled);

    // A save that cannot be written is shown where the footer promises saving.
    ASSERT_TRUE(CreateDirectoryW((configPath_ + L".tmp").c_str(), nullptr));
    ClickItem(settings, SettingsWindow::kHitMagnify);
    // The change still holds in the dock's configuration even though the save failed.
    EXPECT_TRUE(dock_.Config().magnifyEnabled);
    ExpectColour(settings, 204, 512, 230, 56, 54, "the refused save's mark");
}

TEST_F(DockWithSettings, ChangesMadeElsewhereWhileOpenAreNotUndoneByTheNextSliderStep) {
    SendMessageW(dock_.InputWindow(), WM_HOTKEY, 2, 0);  // Ctrl+Alt+comma
    SettingsWindow& settings = dock_.Settings();
    ASSERT_NE(settings.Window(), nullptr);
    UpdateWindow(settings.Window());
    // The value sent depends on the current answer for the system theme, so the followed theme
    // turns to the other side.
    SendMessageW(dock_.InputWindow(), WM_DOCK_WALLPAPER_LUMA, IsDarkGlass(kGlassThemeSystem) ? 900 : 100, 0);
    EXPECT_TRUE(GetUpdateRect(settings.Window(), nullptr, FALSE)) << "the followed theme turned; old colours kept";

    InstalledApp app;
    app.launchId = L"C:\\Apps\\Hidden.exe";
    // Hides an app from the all-apps view, a change made outside the settings window.
    dock_.AllApps().callbacks.onHideApp(app);
    // Hotkey 1 flips the taskbar setting in the dock.
    SendMessageW(dock_.InputWindow(), WM_HOTKEY, 1, 0);  // Ctrl+Alt+T
    ASSERT_TRUE(dock_.Config().hideTaskbar);
    EXPECT_TRUE(settings.Config().hideTaskbar) << "the open window follows the owner";

    // A release at the same point as the press sets the icon size to 52. The save keeps both
    // changes made elsewhere, so the window's step did not write an older copy over them.
    SendToSlider(settings, WM_LBUTTONDOWN, kSliderIconSize, 428);
    SendToSlider(settings, WM_LBUTTONUP, kSliderIconSize, 428);
    DockConfig saved = LoadConfig(configPath_);
    EXPECT_EQ(saved.iconSize, 52.0f);
    // The hidden app is stored under its normalised path key.
    EXPECT_EQ(saved.hiddenApps, (std::vector<std::wstring>{NormalizePathKey(L"C:\\Apps\\Hidden.exe")}));
    EXPECT_TRUE(saved.hideTaskbar);

    // The window's taskbar button takes the owner's new state rather than
    // inverting its own.
    ShowSection(settings, 3);
    ClickItem(settings, SettingsWindow::kHitToggleTaskbar);
    EXPECT_FALSE(dock_.Config().hideTaskbar);
    EXPECT_FALSE(settings.Config().hideTaskbar);
    EXPECT_FALSE(LoadConfig(configPath_).hideTaskbar);

    // A change made from the bar is painted; restoring the defaults keeps the
    // watermark of cleared notifications.
    ValidateRect(settings.Window(), nullptr);
    dock_.TopBar().callbacks.onNotificationsCleared(777);
    EXPECT_TRUE(GetUpdateRect(settings.Window(), nullptr, FALSE));
    ClickItem(settings, SettingsWindow::kHitRestoreDefaults);
    EXPECT_EQ(LoadConfig(configPath_).clearedNotifWatermark, 777u);
    EXPECT_EQ(settings.Config().clearedNotifWatermark, 777u);
    // The defaults come from the owner, with an icon size of 48.
    EXPECT_EQ(settings.Config().iconSize, 48.0f) << "the owner's defaults";

    dock_.Shutdown();
    EXPECT_EQ(settings.Window(), nullptr) << "the dock's shutdown closes the window";
}

TEST_F(DockWithSettings, AChangeMadeWhileAnotherProgramHoldsTheFileReachesItWhenLetGo) {
    SendMessageW(dock_.InputWindow(), WM_HOTKEY, 2, 0);  // Ctrl+Alt+comma
    SettingsWindow& settings = dock_.Settings();
    ASSERT_NE(settings.Window(), nullptr);
    UpdateWindow(settings.Window());
    HANDLE hold = HoldFile();
    ClickItem(settings, SettingsWindow::kHitMagnify);
    ExpectColour(settings, 204, 512, 230, 56, 54, "the refused save's mark");
    CloseHandle(hold);
    // Waits up to 10 s for the dock to save again once the file is let go, pumping messages so its
    // retry can run.
    for (ULONGLONG end = GetTickCount64() + 10000; LoadConfig(configPath_).magnifyEnabled && GetTickCount64() < end;)
        Pump(), Sleep(20);
    EXPECT_FALSE(LoadConfig(configPath_).magnifyEnabled) << "tried again";
    UpdateWindow(settings.Window());
    // After the save succeeds, the red mark is no longer painted.
    EXPECT_FALSE(Near(ScreenPixel(settings, 204, 512), 230, 56, 54)) << "the mark goes with the save";

    hold = HoldFile();
    ClickItem(settings, SettingsWindow::kHitMagnify);
    // The hold ends before Shutdown, so the save made at shutdown can write the file.
    CloseHandle(hold);
    dock_.Shutdown();
    EXPECT_TRUE(LoadConfig(configPath_).magnifyEnabled) << "tried once more at the close";
}

TEST_F(DockStartedWhileTheFileIsHeld, TheFilesClearedMarkOutlivesTheBarsNextPoll) {
    // The file was held at start, so the defaults stood in and the mark is 0.
    ASSERT_EQ(dock_.Config().clearedNotifWatermark, 0u) << "the defaults stood in";
    ASSERT_NE(dock_.TopBar().Window(), nullptr);
    // The first save reads the file again before it writes, which brings in the file's mark.
    dock_.Configuration().ChangeConfig([](DockConfig& c) { c.magnifyEnabled = !c.magnifyEnabled; });
    ASSERT_EQ(dock_.Config().clearedNotifWatermark, mark_) << "read at the first save";
    // Timer id 1 is sent directly, so the poll runs at once instead of waiting for the tick.
    SendMessageW(dock_.TopBar().Window(), WM_TIMER, 1, 0);  // the bar's status tick polls the notifications
    EXPECT_EQ(dock_.Config().clearedNotifWatermark, mark_);
    // The file keeps the mark after the poll.
    EXPECT_EQ(LoadConfig(configPath_).clearedNotifWatermark, mark_);
}
