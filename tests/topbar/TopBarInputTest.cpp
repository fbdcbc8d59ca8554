// The bar's input on a real window: every menu's rows captured through the
// menu seam, anchors, right clicks, the commands (on real windows where they
// move one), the wheel, hover, a throwing action, app-bar notifications and
// what may happen while a menu's nested loop runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "TopBarFixture.h"
#include "platform/Log.h"
#include "config/Paths.h"
#include "support/TestSupport.h"
#include "topbar/TopBarMenus.h"

namespace {

// One record per call through the menu seam: the screen point the menu was anchored at and a copy
// of the rows it was given. Records are kept in call order, so a test reads the newest one with
// back() or counts menus with size().
struct ShownMenu {
    POINT anchor;
    std::vector<MacMenuItem> rows;
};

// "3001 关于本机|-|..." with " (off)" for a disabled row and "!" for a destructive one.
std::wstring Describe(const std::vector<MacMenuItem>& rows) {
    // Rows are joined with '|'. A disabled destructive row gets both marks in this order, e.g.
    // "3105 关闭当前窗口 (off)!". That lets one string comparison check ids, labels, flags and
    // separators together.
    std::wstring text;
    for (const auto& row : rows) {
        // The bar goes only between rows, so an empty row list gives an empty string.
        if (!text.empty()) text += L"|";
        // A separator adds only "-" and skips the rest, so its id, label and flags never show in
        // the text.
        if (row.separator) {
            text += L"-";
            continue;
        }
        text += std::to_wstring(row.id) + L" " + row.label;
        if (row.disabled) text += L" (off)";
        if (row.destructive) text += L"!";
    }
    return text;
}

// The key and the executable path are both set to the path passed in. The tests pass mixed-case
// paths while the hidden keys in the config are lower case, so matches between them have to ignore
// case.
TrayIconInfo Icon(const std::wstring& key, const std::wstring& name) {
    TrayIconInfo icon;
    icon.key = key;
    icon.displayName = name;
    icon.exePath = key;
    return icon;
}

// A plain top-level window of this process for the window commands to move.
HWND MakeHelperWindow() {
    // This is an overlapped, visible STATIC window with no parent, so it is a real top-level
    // window the commands can snap, maximize or destroy. Helper() records each one so TearDown
    // destroys it.
    return CreateWindowExW(0, L"STATIC", L"helper", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
}

// Counts the WM_CONTEXTMENU that the default procedure makes of a right click.
WNDPROC originalProc = nullptr;
// These are globals because a window procedure cannot capture state. originalProc must hold the
// bar's own procedure before CountingProc is installed, and each test that counts resets
// contextMenus first.
int contextMenus = 0;
LRESULT CALLBACK CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Counting happens before the call is passed on, so a WM_CONTEXTMENU is counted whatever the
    // bar's procedure then does with it.
    if (message == WM_CONTEXTMENU) ++contextMenus;
    return CallWindowProcW(originalProc, hwnd, message, wParam, lParam);
}

// Reads the whole log file next to the executable as raw bytes into a narrow string. The lines the
// tests search for are plain ASCII, so a byte-wise find locates them.
std::string ReadLog() {
    auto bytes = testing_support::ReadFileBytes(ExecutableDirectory() + L"\\vantreel.log");
    return std::string(bytes.begin(), bytes.end());
}

// Builds on TopBarWindowTest by swapping the menu seam and each action for recorders. No real menu
// loop runs and no shell command is carried out. Only setWindowPos still reaches the real call,
// because the window commands are checked on real windows.
class TopBarInputTest : public TopBarWindowTest {
protected:
    void SetUp() override {
        TopBarWindowTest::SetUp();
        // The menu seam records the call and returns the test's choice. It returns 0 when answer
        // is empty, and with a 0 choice the bar carries out no command.
        bar.showMenu = [this](POINT anchor, const std::vector<MacMenuItem>& rows) {
            shown.push_back({anchor, rows});
            // activeItemId is read inside the seam because that is the only moment the item is
            // highlighted. After the seam returns, the bar has already set it back to 0.
            activeWhileOpen = bar.activeItemId;
            return answer ? answer(rows) : 0;
        };
        TopBarActions& a = bar.actions;
        a.shellOpen = [this](const std::wstring& file, const std::wstring& parameters) {
            Did(L"open " + file + (parameters.empty() ? L"" : L" " + parameters));
        };
        a.sendWinKeyChord = [this](uint16_t key) { Did(L"chord " + std::to_wstring(key)); };
        a.toggleInputMode = [this](HWND) { Did(L"toggle input mode"); };
        // Returns the fixture's profiles by value at each call, so changing profiles between two
        // right clicks changes the next menu.
        a.enumerateInputProfiles = [this](HWND) { return profiles; };
        a.activateInputProfile = [this](const vantreel::InputProfile& p, HWND) { Did(L"activate " + p.name); };
        a.bringToFront = [this](HWND) { Did(L"front"); };
        a.activateTrayIcon = [this](const TrayIconInfo& icon) { Did(L"tray activate " + icon.key); };
        a.closeTrayApp = [this](const TrayIconInfo& icon) { Did(L"tray close " + icon.key); };
        a.forgetTrayIcon = [this](const std::wstring& key) { Did(L"forget " + key); };
        // The delta is stored as a float rather than a string, so the wheel test can compare exact
        // steps such as 0.04 and -0.04.
        a.adjustVolumeBy = [this](float delta) { volumeSteps.push_back(delta); };
        a.openFileLocation = [this](const std::wstring& path) { Did(L"locate " + path); };
        a.launchApp = [this](const std::wstring& target, const std::wstring&) { Did(L"launch " + target); };
        a.showWindowAsync = [this](HWND, int command) { Did(L"show async " + std::to_wstring(command)); };
        // The fixture's setWindowPos is copied before it is replaced, so the wrapper can count
        // each placement and still move the window. A test that sees no increase knows that no
        // placement was even tried.
        auto realSetWindowPos = a.setWindowPos;
        a.setWindowPos = [this, realSetWindowPos](HWND w, HWND after, int x, int y, int cx, int cy, UINT flags) {
            ++placements;
            realSetWindowPos(w, after, x, y, cx, cy, flags);
        };
        // Counts each close the bar reports. Left-click menus and panels report one, while
        // right-click menus report none.
        bar.callbacks.onPopupClosed = [this] { ++popupsClosed; };
    }
    void TearDown() override {
        // Helper windows are destroyed and the log is released before the base fixture tears the
        // bar down.
        for (HWND w : helpers) DestroyWindow(w);
        TopBarInputTest::ReleaseLog();
        TopBarWindowTest::TearDown();
    }

    void Did(const std::wstring& what) { done.push_back(what); }

    // The point is the middle of the item's DIP span times the bar's scale, rounded, at 10 DIP
    // down. For an item spanning 20–40 DIP at scale 1.5 that gives (45, 15). For an unknown id the
    // check fails and the point is set outside the client area, so nothing is hit.
    POINT ItemPixel(int32_t id) const {
        const TopBarItem* item = Item(id);
        EXPECT_NE(item, nullptr) << id;
        if (!item) return {-100, -100};
        return {static_cast<LONG>(std::lround((item->left + item->right) / 2 * bar.scale)),
                static_cast<LONG>(std::lround(10 * bar.scale))};
    }
    // SendMessageW is synchronous, so the whole handler has run by the time it returns, including
    // the menu seam, the answer and the chosen command.
    LRESULT Send(UINT message, POINT at, WPARAM wParam = 0) {
        return SendMessageW(bar.Window(), message, wParam, MAKELPARAM(at.x, at.y));
    }
    // A click is only the button-up message; no button-down is sent first.
    LRESULT Click(int32_t id) { return Send(WM_LBUTTONUP, ItemPixel(id)); }
    LRESULT RightClick(int32_t id) { return Send(WM_RBUTTONUP, ItemPixel(id)); }
    // Opens the menu of an item and picks the command.
    void Choose(int32_t id, int command, bool right = false) {
        // The choice holds for this one menu only and is cleared afterwards, so later clicks in
        // the same test pick nothing.
        answer = [command](const std::vector<MacMenuItem>&) { return command; };
        right ? RightClick(id) : Click(id);
        answer = nullptr;
    }
    // Gives an empty string while no menu has been shown, instead of reading from an empty vector.
    std::wstring LastRows() const { return shown.empty() ? L"" : Describe(shown.back().rows); }

    HWND Helper() {
        HWND w = MakeHelperWindow();
        helpers.push_back(w);
        return w;
    }

    // The old file is deleted first, so ReadLog sees only this test's lines. logging records that
    // TearDown must close the log again.
    void StartLog() {
        DeleteFileW((ExecutableDirectory() + L"\\vantreel.log").c_str());
        InitializeLog(true);
        logging = true;
    }
    void ReleaseLog() {
        if (logging) InitializeLog(false);
        logging = false;
    }

    std::vector<ShownMenu> shown;
    // While this is empty, every menu returns 0 and no command runs.
    std::function<int(const std::vector<MacMenuItem>&)> answer;
    // Stays -1 until the first menu shows, so a test can tell "never shown" apart from "shown with
    // nothing active" (0).
    int32_t activeWhileOpen = -1;
    std::vector<std::wstring> done;
    std::vector<vantreel::InputProfile> profiles;
    std::vector<float> volumeSteps;
    std::vector<HWND> helpers;
    int placements = 0;
    int popupsClosed = 0;
    bool logging = false;
};

}  // namespace

// Nothing is chosen in any of these menus. Each left-click menu still raises the item while it
// shows and reports one close afterwards.
TEST_F(TopBarInputTest, LeftClickMenusShowTheirRowsAndCloseWithTheirCallback) {
    Apply();
    Click(kTopBarLogo);
    EXPECT_EQ(LastRows(), L"3001 关于本机|-|3003 Vantreel 设置...|-|3011 退出 Vantreel!");
    EXPECT_EQ(activeWhileOpen, kTopBarLogo) << "the item is highlighted while its menu shows";
    // After the seam returns, the highlight is gone and exactly one close has been reported for
    // the logo's menu.
    EXPECT_EQ(bar.activeItemId, 0);
    EXPECT_EQ(popupsClosed, 1);

    // With no foreground window and no path, every row is still listed but disabled, so the menu
    // keeps its shape.
    Click(kTopBarAppName);  // the desktop: no window and no path
    EXPECT_EQ(LastRows(),
              L"3101 最小化当前窗口 (off)|3102 最大化窗口 (off)|3103 置顶当前窗口 (off)|"
              L"3104 打开程序所在位置 (off)|-|3105 关闭当前窗口 (off)!");
    // A real window and a path enable every row. The zoomed and topmost flags only change the
    // labels of 3102 and 3103; the ids stay the same.
    bar.foreground.hwnd = Helper();
    bar.foreground.exePath = L"C:\\Tools\\tool.exe";
    bar.foreground.zoomed = bar.foreground.topmost = true;
    Click(kTopBarAppName);
    EXPECT_EQ(LastRows(),
              L"3101 最小化当前窗口|3102 还原窗口大小|3103 取消窗口置顶|3104 打开程序所在位置|-|"
              L"3105 关闭当前窗口!")
        << "the labels follow the stored flags";

    Click(kTopBarWindowMenu);
    EXPECT_EQ(LastRows(),
              L"3301 左半屏贴靠|3302 右半屏贴靠|3303 居中大窗展示|-|3304 显示桌面 (Win+D)|"
              L"3305 任务视图 (Win+Tab)");
    Click(kTopBarGoMenu);
    EXPECT_EQ(LastRows(), L"3401 显示桌面|3402 下载|3403 文档|3404 此电脑|3405 控制面板");
    // At scale 1 the anchor's x is the monitor's left edge plus the item's left DIP, and its y is
    // 36 below the monitor's top (54 at scale 1.5 in the next test).
    EXPECT_EQ(shown.back().anchor.x, bar.monitorRect.left + static_cast<LONG>(Item(kTopBarGoMenu)->left));
    EXPECT_EQ(shown.back().anchor.y, bar.monitorRect.top + 36);
    // Five menus so far: the logo, the application name twice, the window menu and the go menu.
    EXPECT_EQ(popupsClosed, 5);
    EXPECT_TRUE(done.empty()) << "nothing chosen, nothing done";
}

TEST_F(TopBarInputTest, RightClickMenusShowTheirRows) {
    // Three tray records. Two of them, A and B, are matched later by lower-case hidden keys.
    tray = {Icon(L"C:\\Apps\\A.exe", L"A"), Icon(L"C:\\Apps\\B.exe", L"B"), Icon(L"C:\\Apps\\Shown.exe", L"Shown")};
    Apply();
    // Thirteen profiles with the second one active, one more than the menu lists.
    for (int i = 0; i < 13; ++i) {
        vantreel::InputProfile profile;
        profile.name = L"输入法" + std::to_wstring(i);
        profile.active = i == 1;
        profiles.push_back(profile);
    }
    RightClick(kTopBarInputMethod);
    std::wstring expected;
    // Profile rows take ids from 3720 upward, one per index. The active one carries a check mark
    // and the others are padded with spaces. Only twelve are listed, so index 12 never appears.
    for (int i = 0; i < 12; ++i) {
        expected += std::to_wstring(3720 + i) + (i == 1 ? L" ✓ " : L"    ") + L"输入法" + std::to_wstring(i) + L"|";
    }
    expected +=
        L"-|3701 切换中 / 英模式|3702 切换下一个输入法 (Win+Space)|3703 表情符号面板 (Win+.)|-|"
        L"3704 输入法与语言设置...|3705 键盘与输入设置...";
    EXPECT_EQ(LastRows(), expected) << "twelve profiles at most";
    // With no profiles the menu starts straight at the fixed rows, with no separator in front of
    // them.
    profiles.clear();
    RightClick(kTopBarInputMethod);
    EXPECT_EQ(shown.back().rows.front().id, kBarToggleInputMode) << "no leading separator without profiles";

    // This is the default state: the center is closed, do-not-disturb is off and the store is
    // empty, so the clear row is disabled.
    RightClick(kTopBarNotifications);
    EXPECT_EQ(LastRows(),
              L"3906 打开通知中心|3904 开启勿扰模式|3905 清除全部通知 (off)|-|3902 系统通知设置...|"
              L"3903 专注时段设置...|3901 打开 Windows 原生通知栏 (Win+N)");
    // With one stored item, do-not-disturb on and the center open, the first two labels flip and
    // the clear row becomes enabled. Only these first three rows are compared.
    bar.feed.store.items.push_back(NotificationItem{});
    config.doNotDisturb = true;
    bar.ShowNotificationCenter();
    RightClick(kTopBarNotifications);
    EXPECT_EQ(Describe({shown.back().rows.begin(), shown.back().rows.begin() + 3}),
              L"3906 关闭通知中心|3904 关闭勿扰模式|3905 清除全部通知");
    // The center is closed and the count reset, so the final check counts only the tray menus'
    // closes.
    bar.feed.center.HideCenter();
    popupsClosed = 0;

    StartLog();
    RightClick(kTopBarTrayToggle);
    EXPECT_EQ(LastRows(), L"3803 折叠托盘图标栏|3805 管理全部托盘图标...");
    // The hidden keys are lower case: two of them match present icons A and B whatever the case,
    // and the third matches nothing. So the menu counts 2 hidden icons, while the log reports all
    // 3 keys.
    config.hiddenTrayApps = {L"c:\\apps\\a.exe", L"c:\\apps\\b.exe", L"c:\\gone\\c.exe"};
    config.topBarTrayCollapsed = true;
    Apply();
    RightClick(kTopBarTrayToggle);
    EXPECT_EQ(LastRows(), L"3803 展开托盘图标栏|3805 管理全部托盘图标...|-|3807 恢复所有已隐藏图标 (2)");
    EXPECT_NE(ReadLog().find("Tray menu: 2 icons hidden now, 3 keys in preference list"), std::string::npos);
    // Only "Shown" is left, so no hidden key matches a present icon and the restore row has no
    // count.
    tray.resize(1);
    tray[0] = Icon(L"C:\\Apps\\Shown.exe", L"Shown");
    Apply();
    RightClick(kTopBarTrayToggle);
    EXPECT_EQ(LastRows(), L"3803 展开托盘图标栏|3805 管理全部托盘图标...|-|3807 恢复所有已隐藏图标")
        << "no count when none of the hidden icons is present";

    // The bar is expanded again, so the first tray item exists. Its menu names the application and
    // ends in a destructive close row.
    config.topBarTrayCollapsed = false;
    Apply();
    RightClick(kTopBarTrayIconBase);
    EXPECT_EQ(LastRows(), L"3801 打开「Shown」|3802 打开文件所在位置|3806 隐藏此托盘图标|-|3804 关闭程序!");
    // Right-click menus neither highlight an item nor report a close.
    EXPECT_EQ(bar.activeItemId, 0);
    EXPECT_EQ(popupsClosed, 0) << "right-click menus belong to no item";
}

TEST_F(TopBarInputTest, AnchorsAndTheRightClickLogAtScaleOneAndAHalf) {
    Apply(1.5f);
    // The bar's procedure is subclassed, so each right click that the bar passes on to the default
    // procedure shows up as a counted WM_CONTEXTMENU.
    originalProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(bar.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountingProc)));
    contextMenus = 0;
    // The 20-item layout of a 1280-DIP bar with battery, Bluetooth and nine tray icons.
    TopBarLayoutInput input;
    input.barWidthDip = 1280.0f;
    input.hasBattery = input.bluetoothPresent = true;
    for (int i = 0; i < 9; ++i) input.trayNames.push_back(L"app" + std::to_wstring(i));
    // Every text measures 60 DIP, so positions do not depend on fonts. The layout is rebuilt
    // before each click so that each anchor comes from the same twenty items.
    auto twenty = [&] { bar.items = LayoutTopBarItems(input, [](auto&&...) { return 60.0f; }); };
    // These are tray records for the nine names in the layout input, so RebuildTrayItems has icons
    // to place.
    for (int i = 0; i < 9; ++i) tray.push_back(Icon(L"c:\\apps\\app" + std::to_wstring(i) + L".exe", L"app"));
    bar.trayIcons = tray;
    bar.RebuildTrayItems();
    const LONG left = bar.monitorRect.left, top = bar.monitorRect.top;

    twenty();
    Click(kTopBarLogo);
    ASSERT_EQ(shown.size(), 1u);
    // The y offset is 54 px, which is 36 DIP at scale 1.5, the same offset the go menu has at
    // scale 1.
    EXPECT_EQ(shown[0].anchor.x - left, 12);
    EXPECT_EQ(shown[0].anchor.y - top, 54);
    twenty();
    RightClick(kTopBarInputMethod);
    EXPECT_EQ(shown.back().anchor.x - left, 1206);
    EXPECT_EQ(shown.back().anchor.y - top, 54);
    twenty();
    RightClick(kTopBarTrayToggle);
    EXPECT_EQ(shown.back().anchor.x - left, 858);
    // A right click that opens the bar's own menu does not reach the default procedure.
    EXPECT_EQ(contextMenus, 0);
    twenty();
    Click(kTopBarClock);
    // 1908 px at 1.5 is 1272 DIP, 8 DIP inside the 1280-DIP bar.
    EXPECT_EQ(bar.popover.anchor.x - left, 1908) << "the clock's panel under its right edge";
    EXPECT_EQ(bar.popover.anchor.y - top, 54);
    bar.popover.Hide();

    // The logo, the clock and a glyph have no right-click menu.
    StartLog();
    const size_t menus = shown.size();
    twenty();
    // (30, 15) px is (20, 10) DIP at 1.5, the same spot the log line below reports for the first
    // item.
    EXPECT_EQ(Send(WM_RBUTTONUP, {30, 15}), 0);
    for (int32_t id : {kTopBarClock, kTopBarSound}) RightClick(id);
    EXPECT_EQ(shown.size(), menus);
    // Three right clicks with no menu of their own: the point above, the clock and the sound
    // glyph. Each one raised a context-menu message.
    EXPECT_EQ(contextMenus, 3) << "each went on to the default procedure";
    // Back at scale 1, (20, 10) px is (20, 10) DIP, so the same log line appears a second time.
    // (20, 40) lies below the bar and hits no item, so idx and id are -1.
    Apply();
    Send(WM_RBUTTONUP, {20, 10});
    Send(WM_RBUTTONUP, {20, 40});
    const std::string log = ReadLog();
    const std::string line = "TopBar rbutton dip=(20.0,10.0) idx=0 id=1";
    const size_t first = log.find(line);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(line, first + 1), std::string::npos) << "at scale 1 as at 1.5";
    EXPECT_NE(log.find("TopBar rbutton dip=(20.0,40.0) idx=-1 id=-1"), std::string::npos) << log;
    // The bar's original procedure is put back, so later messages go straight to it.
    SetWindowLongPtrW(bar.Window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProc));
}

TEST_F(TopBarInputTest, WindowCommandsActOnTheLiveWindowCopiedBeforeTheMenu) {
    Apply();
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // The primary monitor's work area decides further down whether the snapping numbers can be
    // checked.
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    HWND window = Helper();
    HWND other = Helper();
    bar.foreground.hwnd = window;
    // The stored flag says topmost, but the window is not.
    bar.foreground.topmost = true;  // stale: the window is not topmost

    // The toggle reads WS_EX_TOPMOST from the live window, so the first choice makes it topmost
    // despite the stored flag, and the second choice undoes that.
    Choose(kTopBarAppName, kBarToggleTopmost);
    EXPECT_TRUE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the live style decides";
    Choose(kTopBarAppName, kBarToggleTopmost);
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);

    const RECT work = info.rcWork;
    // The topmost checks have already run. Only the pixel positions below need the 1920×1080 work
    // area.
    if (work.left != 0 || work.top != 0 || work.right != 1920 || work.bottom != 1080) {
        GTEST_SKIP() << "the snapping places are for a 1920 x 1080 work area";
    }
    // Returns left, top, width and height, so one vector comparison checks both position and size.
    auto placed = [](HWND w) {
        RECT r = {};
        GetWindowRect(w, &r);
        return std::vector<LONG>{r.left, r.top, r.right - r.left, r.bottom - r.top};
    };
    RECT otherBefore = {};
    GetWindowRect(other, &otherBefore);
    // A tick inside the menu's loop names another application; the command
    // still acts on the window copied when the menu opened.
    answer = [&](const std::vector<MacMenuItem>&) {
        bar.foreground.hwnd = other;
        bar.HandleMessage(WM_TIMER, 1, 0);
        return static_cast<int>(kBarSnapLeft);
    };
    Click(kTopBarWindowMenu);
    // The window copied at menu time fills the left half, 960×1080, and the other window keeps its
    // old rectangle.
    EXPECT_EQ(placed(window), (std::vector<LONG>{0, 0, 960, 1080}));
    RECT otherAfter = {};
    GetWindowRect(other, &otherAfter);
    EXPECT_TRUE(EqualRect(&otherBefore, &otherAfter));

    bar.foreground.hwnd = window;
    // The window is maximized first, so the snap has to restore it before placing it on the right
    // half.
    ShowWindow(window, SW_MAXIMIZE);
    ASSERT_TRUE(IsZoomed(window));
    Choose(kTopBarWindowMenu, kBarSnapRight);
    EXPECT_FALSE(IsZoomed(window)) << "restored before snapping";
    EXPECT_EQ(placed(window), (std::vector<LONG>{960, 0, 960, 1080}));
    bar.foreground.hwnd = window;
    Choose(kTopBarWindowMenu, kBarCentre);
    // The centred window has equal margins: 154 + 1612 + 154 = 1920 and 76 + 928 + 76 = 1080.
    EXPECT_EQ(placed(window), (std::vector<LONG>{154, 76, 1612, 928}));

    bar.foreground.hwnd = window;
    const int before = placements;
    // The window is destroyed while the menu shows, so the command must notice that it is gone and
    // make no placement call.
    answer = [&](const std::vector<MacMenuItem>&) {
        DestroyWindow(window);
        return static_cast<int>(kBarSnapLeft);
    };
    Click(kTopBarWindowMenu);
    EXPECT_EQ(placements, before) << "a window gone while the menu showed is left alone";
}

TEST_F(TopBarInputTest, LogoGoAndInputCommands) {
    Apply();
    int settings = 0;
    bar.callbacks.onOpenSettings = [&] { ++settings; };
    // About opens a settings page through shellOpen. Settings goes only through the owner's
    // callback and is never recorded in done.
    Choose(kTopBarLogo, kBarAbout);
    Choose(kTopBarLogo, kBarSettings);
    EXPECT_EQ(settings, 1);

    testing_support::TempDir dir;
    std::vector<DWORD> lookups;
    // Documents resolves to a fixed path. Every other folder gets a missing file when the default
    // path is asked for and the temp directory otherwise, so a fallback can be observed.
    bar.actions.knownFolderPath = [&](REFKNOWNFOLDERID id, DWORD flags) -> std::wstring {
        lookups.push_back(flags);
        if (IsEqualGUID(id, FOLDERID_Documents)) return L"C:\\Docs";
        return flags == KF_FLAG_DEFAULT_PATH ? dir.File(L"missing") : dir.Path();
    };
    for (int command : {kBarGoDesktop, kBarGoDownloads, kBarGoDocuments, kBarGoThisPc, kBarGoControlPanel}) {
        Choose(kTopBarGoMenu, command);
    }
    // Downloads first asks for the default path, finds it missing and asks again with flags 0.
    // Documents is asked once, with 0. The desktop, this PC and the control panel ask nothing.
    EXPECT_EQ(lookups, (std::vector<DWORD>{KF_FLAG_DEFAULT_PATH, 0, 0})) << "Downloads asked twice, Documents once";
    Choose(kTopBarWindowMenu, kBarTaskView);
    // Choosing the second profile activates it by name and then brings a window to front, in that
    // order.
    profiles.resize(2);
    profiles[1].name = L"微软拼音";
    Choose(kTopBarInputMethod, kBarInputProfileBase + 1, true);
    Choose(kTopBarInputMethod, kBarEmojiPanel, true);
    Choose(kTopBarInputMethod, kBarLanguageSettings, true);
    // The expected entries follow the order of the choices. The desktop and task view send key
    // chords, this PC opens explorer with a shell path, and the control panel is launched rather
    // than opened.
    EXPECT_EQ(done, (std::vector<std::wstring>{
                        L"open ms-settings:about", L"chord 68", L"open " + dir.Path(), L"open C:\\Docs",
                        L"open explorer.exe ::{20D04FE0-3AEA-1069-A2D8-08002B30309D}", L"launch control.exe",
                        L"chord 9", L"activate 微软拼音", L"front", L"chord 190", L"open ms-settings:regionlanguage"}));
}

TEST_F(TopBarInputTest, TrayMenuCommands) {
    tray = {Icon(L"C:\\Apps\\A.exe", L"A"), Icon(L"C:\\Apps\\B.exe", L"B")};
    Apply();
    std::vector<std::vector<std::wstring>> saved;
    // Writes the new keys back to the config as the owner would, so the bar's next read sees them.
    bar.callbacks.onHiddenTrayAppsChanged = [&](const std::vector<std::wstring>& keys) {
        saved.push_back(keys);
        config.hiddenTrayApps = keys;
    };

    // The key is hidden (from the popover's panel) while the menu shows.
    answer = [&](const std::vector<MacMenuItem>&) {
        config.hiddenTrayApps.push_back(L"c:\\apps\\a.exe");
        return static_cast<int>(kBarTrayHide);
    };
    RightClick(kTopBarTrayIconBase);
    EXPECT_TRUE(saved.empty()) << "an already hidden key calls nothing";
    ASSERT_EQ(bar.shownTrayIcons.size(), 1u) << "but the icons are rebuilt";
    EXPECT_EQ(bar.shownTrayIcons[0].key, L"C:\\Apps\\B.exe");

    // Closing B: a tick inside the loop brings a second record of B.
    answer = [&](const std::vector<MacMenuItem>&) {
        bar.trayIcons.push_back(Icon(L"c:\\APPS\\b.exe", L"B again"));
        bar.shownTrayIcons.clear();
        return static_cast<int>(kBarTrayClose);
    };
    RightClick(kTopBarTrayIconBase);
    // The forgotten key arrives in lower case, while the close goes to the record as it was shown.
    // Both B records are dropped because keys are matched without case.
    EXPECT_EQ(done, (std::vector<std::wstring>{L"forget c:\\apps\\b.exe", L"tray close C:\\Apps\\B.exe"}));
    ASSERT_EQ(bar.trayIcons.size(), 1u) << "every record of the key is dropped";
    EXPECT_EQ(bar.trayIcons[0].key, L"C:\\Apps\\A.exe");

    // Restoring reports an empty key list once, and A shows again.
    Choose(kTopBarTrayToggle, kBarTrayRestoreHidden, true);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved[0].empty());
    EXPECT_EQ(bar.shownTrayIcons.size(), 1u) << "A shows again";

    bool collapsed = false;
    bar.callbacks.onTrayCollapsedChanged = [&](bool value) { collapsed = value; };
    // Collapsing reports true and lays out no tray icon item.
    Choose(kTopBarTrayToggle, kBarTrayToggleCollapse, true);
    EXPECT_TRUE(collapsed);
    EXPECT_EQ(Item(kTopBarTrayIconBase), nullptr);
    // The management panel opens under the tray menu's own anchor.
    Choose(kTopBarTrayToggle, kBarTrayManage, true);
    EXPECT_TRUE(bar.popover.visible);
    EXPECT_EQ(bar.popover.kind, PopoverKind::TrayApps);
    EXPECT_EQ(bar.popover.anchor.x, shown.back().anchor.x) << "under the menu's anchor";
}

TEST_F(TopBarInputTest, NotificationMenuCommands) {
    Apply();
    std::vector<bool> dnd;
    std::vector<uint64_t> watermarks;
    // Each callback writes the value back to the config, as the owner would, and records it.
    bar.callbacks.onDoNotDisturbChanged = [&](bool on) { dnd.push_back(config.doNotDisturb = on); };
    bar.callbacks.onNotificationsCleared = [&](uint64_t w) { watermarks.push_back(config.clearedNotifWatermark = w); };
    NotificationItem item;
    item.id = 7;
    item.arrivalTime = 133000000000000000ull;
    item.title = L"新消息";
    // With a banner showing, turning do-not-disturb on must also take the banner down.
    bar.feed.center.ShowBanners({item}, nullptr, config, 1.0f);
    ASSERT_TRUE(bar.feed.center.BannersVisible());
    Choose(kTopBarNotifications, kBarToggleDoNotDisturb, true);
    EXPECT_EQ(dnd, std::vector<bool>{true});
    EXPECT_FALSE(bar.feed.center.BannersVisible()) << "banners go when it is turned on";

    // Clearing reports a watermark no earlier than the newest arrival and empties the store.
    bar.feed.store.items = {item};
    Choose(kTopBarNotifications, kBarClearNotifications, true);
    ASSERT_EQ(watermarks.size(), 1u);
    EXPECT_GE(watermarks[0], item.arrivalTime);
    EXPECT_TRUE(bar.feed.store.items.empty());

    // Opening the center from the menu marks the notifications item active, just as a left click
    // does.
    Choose(kTopBarNotifications, kBarToggleCenter, true);
    EXPECT_TRUE(bar.feed.center.CenterVisible());
    EXPECT_EQ(bar.activeItemId, kTopBarNotifications);
    Choose(kTopBarNotifications, kBarToggleCenter, true);
    EXPECT_FALSE(bar.feed.center.CenterVisible());
    EXPECT_EQ(bar.activeItemId, 0) << "the center's onHidden clears the item";
    // These three rows open two settings pages and send one key chord, in order.
    for (int command : {kBarNotificationSettings, kBarQuietHoursSettings, kBarNativeNotifications}) {
        Choose(kTopBarNotifications, command, true);
    }
    EXPECT_EQ(done, (std::vector<std::wstring>{L"open ms-settings:notifications", L"open ms-settings:quiethours",
                                               L"chord 78"}));
}

TEST_F(TopBarInputTest, LeftClicksOnTheInputMethodTheToggleAndATrayIcon) {
    tray = {Icon(L"C:\\Apps\\A.exe", L"A")};
    Apply();
    bool collapsed = false;
    bar.callbacks.onTrayCollapsedChanged = [&](bool value) { collapsed = value; };
    // A left click on a tray icon activates the application directly and shows no menu.
    Click(kTopBarTrayIconBase);
    const std::vector<uint32_t> before = Ink();
    // The status source now reports the other mode, so the bar can read it right after the toggle.
    status.inputIndicator = L"英";
    // The click toggles the mode and reads the status again straight away: the indicator changes
    // and the drawn pixels differ from the snapshot.
    Click(kTopBarInputMethod);
    EXPECT_EQ(bar.status.inputIndicator, L"英");
    EXPECT_NE(Ink(), before) << "the box shows the new mode at once";
    // With the center open, a left click on the toggle collapses the tray, reports it, keeps the
    // flag on the bar and closes the center.
    bar.ShowNotificationCenter();
    Click(kTopBarTrayToggle);
    EXPECT_TRUE(collapsed);
    EXPECT_TRUE(bar.trayCollapsed) << "the collapse is the bar's own";
    EXPECT_FALSE(bar.feed.center.CenterVisible()) << "the toggle closes the center";
    EXPECT_EQ(done, (std::vector<std::wstring>{L"tray activate C:\\Apps\\A.exe", L"toggle input mode"}));
    EXPECT_TRUE(shown.empty());
}

TEST_F(TopBarInputTest, TheWheelStepsTheVolumeOverTheSpeakerOnly) {
    status.volume = 0.98f;
    status.volumeAvailable = true;
    Apply();
    int workers = 0;
    // The worker is counted but never run, so the shown volume comes only from the step the bar
    // applies itself.
    bar.system.startWorker = [&](std::function<void()>) { ++workers; };
    // The busy flag is cleared so that a status request may start a worker. It is cleared again
    // before the second wheel.
    bar.statusWorker.busyFlag->store(false);
    auto wheel = [&](int32_t id, short delta) {
        POINT at = ItemPixel(id);
        // WM_MOUSEWHEEL carries screen coordinates, so the item's client point is converted first.
        ClientToScreen(bar.Window(), &at);
        // The signed delta goes into the high word of wParam, cast through WORD so that
        // -WHEEL_DELTA keeps its bits.
        return Send(WM_MOUSEWHEEL, at, MAKEWPARAM(0, static_cast<WORD>(delta)));
    };
    // A wheel over any item but the speaker changes nothing and asks for no status.
    wheel(kTopBarClock, WHEEL_DELTA);
    EXPECT_TRUE(volumeSteps.empty());
    EXPECT_EQ(workers, 0);
    EXPECT_FLOAT_EQ(bar.status.volume, 0.98f);
    EXPECT_EQ(wheel(kTopBarSound, WHEEL_DELTA), 0);
    EXPECT_EQ(volumeSteps, std::vector<float>{0.04f});
    // One notch is +0.04, and 0.98 + 0.04 = 1.02 is shown clamped to 1.0.
    EXPECT_FLOAT_EQ(bar.status.volume, 1.0f) << "shown at once, clamped";
    EXPECT_EQ(workers, 1) << "and a full status is asked for";
    bar.statusWorker.busyFlag->store(false);
    wheel(kTopBarSound, -WHEEL_DELTA);
    EXPECT_EQ(volumeSteps.back(), -0.04f);
    // Stepping down from the clamped 1.0 gives 0.96.
    EXPECT_FLOAT_EQ(bar.status.volume, 0.96f);
}

TEST_F(TopBarInputTest, HoverRedrawsOncePerItemChangeAndLeaveClearsIt) {
    Apply();
    const int cy = bar.Content().height / 2;
    // Reads the alpha 3 px inside the item's left edge at mid height. At scale 1 the DIP edge is
    // also the pixel column.
    auto highlightAt = [&](int32_t id) {
        return static_cast<int>(
            raster::AlphaOf(bar.Content().surface.Pixels().At(static_cast<int>(Item(id)->left) + 3, cy)));
    };
    // Replaces the drawn pixels with a blank image, so any later redraw shows up as nonzero alpha.
    auto blank = [&] { bar.Content().surface.SetPixels(raster::Image(bar.Content().width, bar.Content().height)); };
    // The first move over an item starts leave tracking and draws its highlight.
    Send(WM_MOUSEMOVE, ItemPixel(kTopBarSound));
    EXPECT_EQ(bar.hoveredItemId, kTopBarSound);
    EXPECT_TRUE(bar.trackingMouse);
    EXPECT_GT(highlightAt(kTopBarSound), 30);
    blank();
    // A move within the same item must not redraw, so the blanked pixels stay at 0.
    Send(WM_MOUSEMOVE, {ItemPixel(kTopBarSound).x + 2, 12});
    EXPECT_EQ(highlightAt(kTopBarSound), 0) << "the same item draws nothing again";
    // Moving to another item redraws once, and only that item is highlighted.
    Send(WM_MOUSEMOVE, ItemPixel(kTopBarNetwork));
    EXPECT_EQ(bar.hoveredItemId, kTopBarNetwork);
    EXPECT_GT(highlightAt(kTopBarNetwork), 30);
    EXPECT_EQ(highlightAt(kTopBarSound), 0);
    // Leaving clears the hovered item and the tracking and redraws with no highlight.
    SendMessageW(bar.Window(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(bar.hoveredItemId, 0);
    EXPECT_FALSE(bar.trackingMouse);
    EXPECT_EQ(highlightAt(kTopBarNetwork), 0);
}

TEST_F(TopBarInputTest, AThrowingActionIsLoggedAndTheNextClickWorks) {
    Apply();
    StartLog();
    // The action throws inside the message handler. The handler logs the exception's text and the
    // bar returns to its resting state.
    bar.actions.shellOpen = [](const std::wstring&, const std::wstring&) {
        throw std::runtime_error("the shell is gone");
    };
    Choose(kTopBarLogo, kBarAbout);
    // The log line shows the exception was caught in HandleMessage and did not leave the window
    // procedure.
    EXPECT_NE(ReadLog().find("TopBarWindow::HandleMessage std::exception: the shell is gone"), std::string::npos);
    EXPECT_EQ(bar.activeItemId, 0);
    int settings = 0;
    bar.callbacks.onOpenSettings = [&] { ++settings; };
    // The next command goes through normally, so nothing was left half-open by the throw.
    Choose(kTopBarLogo, kBarSettings);
    EXPECT_EQ(settings, 1);
}

TEST_F(TopBarInputTest, AppBarNotifications) {
    Apply();
    HWND window = bar.Window();
    // Counts ABM_QUERYPOS calls among the app-bar calls the fixture records. Each one marks a
    // fresh placement.
    auto queries = [&] {
        return std::count_if(calls.begin(), calls.end(), [](auto& c) { return c.message == ABM_QUERYPOS; });
    };
    const auto before = queries();
    // A position change from the shell places the bar again exactly once.
    SendMessageW(window, WM_TOPBAR_APPBAR_NOTIFY, ABN_POSCHANGED, 0);
    EXPECT_EQ(queries(), before + 1) << "placed again";

    // The center and the banners never show together: one round each.
    bar.ShowNotificationCenter();
    // The shell's fullscreen notice hides the bar and closes the open center with it.
    SendMessageW(window, WM_TOPBAR_APPBAR_NOTIFY, ABN_FULLSCREENAPP, 1);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(bar.feed.center.CenterVisible());
    // The dock's own poll finds no fullscreen window, but the bar stays hidden while the shell's
    // notice holds.
    bar.SetHiddenForFullscreen(false);
    EXPECT_FALSE(IsWindowVisible(window))
        << "the dock's poll, which finds nothing, does not show it over the shell's word";
    SendMessageW(window, WM_TOPBAR_APPBAR_NOTIFY, ABN_FULLSCREENAPP, 0);
    NotificationItem item;
    item.id = 1;
    item.title = L"x";
    bar.feed.center.ShowBanners({item}, nullptr, config, 1.0f);
    ASSERT_TRUE(bar.feed.center.BannersVisible());
    bar.popover.Show(PopoverKind::Sound, nullptr, {0, 0}, config, 1.0f);
    // The second round has a banner and a panel open, and the notice closes both along with the
    // bar.
    SendMessageW(window, WM_TOPBAR_APPBAR_NOTIFY, ABN_FULLSCREENAPP, 1);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(bar.popover.visible);
    EXPECT_FALSE(bar.feed.center.BannersVisible());
    const size_t count = calls.size();
    // wParam 0 and 3 are not handled: no visibility change and no app-bar call.
    for (WPARAM other : {WPARAM{0}, WPARAM{3}}) SendMessageW(window, WM_TOPBAR_APPBAR_NOTIFY, other, 0);
    EXPECT_FALSE(IsWindowVisible(window)) << "other notifications do nothing";
    EXPECT_EQ(calls.size(), count);
    // Only the shell saying fullscreen has ended shows the bar again.
    SendMessageW(window, WM_TOPBAR_APPBAR_NOTIFY, ABN_FULLSCREENAPP, 0);
    EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(TopBarInputTest, ABarShutDownInsideTheMenuDoesNothingAfterIt) {
    Apply();
    int quits = 0;
    bar.callbacks.onQuit = [&] { ++quits; };
    // The bar is shut down from inside the menu, which also destroys its window. The quit command
    // returned afterwards must then be ignored.
    answer = [&](const std::vector<MacMenuItem>&) {
        bar.Shutdown();
        return static_cast<int>(kBarQuit);
    };
    Click(kTopBarLogo);
    EXPECT_EQ(shown.size(), 1u);
    // Nothing ran after the menu returned: no quit callback, no close report.
    EXPECT_EQ(quits, 0);
    EXPECT_EQ(popupsClosed, 0);
    EXPECT_FALSE(IsWindow(bar.Window()));
}

TEST_F(TopBarInputTest, StatusItemsOpenAndCloseTheirPanels) {
    Apply();
    // A left click on the clock opens the calendar panel as a visible window and marks the clock
    // active. A second click on it closes the panel.
    Click(kTopBarClock);
    ASSERT_TRUE(bar.popover.visible);
    EXPECT_EQ(bar.popover.kind, PopoverKind::Calendar);
    EXPECT_EQ(bar.activeItemId, kTopBarClock);
    EXPECT_TRUE(IsWindowVisible(bar.popover.Window()));
    Click(kTopBarClock);
    EXPECT_FALSE(bar.popover.visible) << "a second click closes it";
    EXPECT_EQ(bar.activeItemId, 0);
    EXPECT_EQ(popupsClosed, 1);

    // Clicking another status item while a panel shows switches the panel's kind in place. That is
    // not a close, so no report is made.
    Click(kTopBarSound);
    EXPECT_EQ(bar.popover.kind, PopoverKind::Sound);
    Click(kTopBarClock);
    EXPECT_TRUE(bar.popover.visible);
    EXPECT_EQ(bar.popover.kind, PopoverKind::Calendar) << "switched in place";
    EXPECT_EQ(bar.activeItemId, kTopBarClock);
    EXPECT_EQ(popupsClosed, 1) << "without onHidden";

    // Opening the center closes the panel. The center's own hide then clears the active item and
    // reports the close.
    Click(kTopBarNotifications);
    EXPECT_FALSE(bar.popover.visible) << "the center replaces the panel";
    EXPECT_TRUE(bar.feed.center.CenterVisible());
    EXPECT_EQ(bar.activeItemId, kTopBarNotifications);
    const int closedBefore = popupsClosed;
    Click(kTopBarNotifications);
    EXPECT_FALSE(bar.feed.center.CenterVisible());
    EXPECT_EQ(bar.activeItemId, 0) << "the center's onHidden clears the item";
    EXPECT_EQ(popupsClosed, closedBefore + 1) << "and reports the closed popup";
}
