// The bar as a real window under a real compositor, with its system calls
// recorded: app-bar registration, heights, hiding, shutdown, and the picture
// read back from the bar's surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "TopBarFixture.h"
#include "support/SurfacePixels.h"

// Drives the top bar as a real window through the fixture's Apply, then checks the recorded
// app-bar calls, the window's styles and placement, its hiding and shutdown, and the pixels read
// back from its composition surface. Tests change the fixture's config or status, re-apply or call
// Redraw, Layout, StatusTick or RecoverDevice, and then inspect the surface through SurfacePixel
// or Ink. The replacement operator new lets a test make one allocation of a chosen byte size
// throw, so a failing paint of a clock piece can be provoked.
static std::atomic<size_t> failAllocationOf{0};  // armed by a test: the next allocation of that size fails
void* operator new(size_t size) {                // as the runtime's, on malloc, which its operator delete frees
    // compare_exchange_strong clears the armed size as it matches, so exactly one allocation of
    // that size throws and later ones succeed; a zero size is never matched, which is why an armed
    // value of 0 means disarmed.
    if (size_t armed = size; size != 0 && failAllocationOf.compare_exchange_strong(armed, 0)) throw std::bad_alloc();
    // A zero-byte request still asks for one byte, since malloc(0) may return null and would then
    // be taken for a failure.
    void* memory = std::malloc(size ? size : 1);
    return memory ? memory : throw std::bad_alloc();
}
namespace {

// Compares one read-back pixel channel by channel with a tolerance of 1, so a channel off by one
// still passes; what labels each failure.
void ExpectPixel(const Bgra& p, int b, int g, int r, int a, const char* what) {
    EXPECT_NEAR(p.b, b, 1) << what;
    EXPECT_NEAR(p.g, g, 1) << what;
    EXPECT_NEAR(p.r, r, 1) << what;
    EXPECT_NEAR(p.a, a, 1) << what;
}

}  // namespace

TEST_F(TopBarWindowTest, RegistersAsAnAppBarAndStandsAtTheTopEdge) {
    // Apply() with no scale behaves as scale 1 here: the query and placement below expect a
    // 32-pixel height.
    Apply();
    ASSERT_TRUE(IsWindow(bar.Window()));
    wchar_t className[64] = {};
    GetClassNameW(bar.Window(), className, 64);
    EXPECT_STREQ(className, L"VantreelTopBarWindow");
    const LONG_PTR exStyle = GetWindowLongPtrW(bar.Window(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_NOACTIVATE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    // Answering MA_NOACTIVATE keeps a click from activating the bar, matching WS_EX_NOACTIVATE.
    EXPECT_EQ(bar.HandleMessage(WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);

    const RECT m = bar.monitorRect;
    // Last gives the latest recorded call of that message or null, hence the ASSERT before each
    // dereference.
    const AppBarCall* registration = Last(ABM_NEW);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->data.cbSize, 48u);
    EXPECT_EQ(registration->data.uCallbackMessage, 0x8037u);
    EXPECT_EQ(registration->data.hWnd, bar.Window());
    const AppBarCall* query = Last(ABM_QUERYPOS);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->data.uEdge, static_cast<UINT>(ABE_TOP));
    EXPECT_EQ(query->data.rc.right, m.right);
    // At scale 1 the requested rectangle runs to the monitor's right and is 32 pixels tall from
    // its top.
    EXPECT_EQ(query->data.rc.bottom, m.top + 32);
    const AppBarCall* place = Last(ABM_SETPOS);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->data.rc.left, 100) << "the shell's answer goes on";
    EXPECT_EQ(place->data.rc.top, m.top);
    EXPECT_EQ(place->data.rc.bottom, m.top + 32);
    RECT placed = {};
    GetWindowRect(bar.Window(), &placed);
    EXPECT_EQ(placed.left, m.left) << "yet the bar stands at the monitor's left";
    EXPECT_EQ(placed.top, m.top);
    EXPECT_EQ(placed.right, m.right);
    EXPECT_EQ(placed.bottom, m.top + 32);
    EXPECT_TRUE(IsWindowVisible(bar.Window()));
    // The width in DIP equals the monitor width in pixels only because the scale is 1.
    EXPECT_FLOAT_EQ(bar.barWidthDip, static_cast<float>(m.right - m.left));

    // Turning off space reservation must unregister the app bar on the next Apply.
    config.topBarReserveSpace = false;
    Apply();
    EXPECT_NE(Last(ABM_REMOVE), nullptr);
    EXPECT_FALSE(bar.appBarRegistered);

    // The shell's own list is missing: placed and shown without a reservation.
    shellAnswers = false;
    config.topBarReserveSpace = true;
    Apply(1.5f);
    EXPECT_FALSE(bar.appBarRegistered);
    GetWindowRect(bar.Window(), &placed);
    // 48 is 32 × 1.5, so the height is still scaled when registration fails.
    EXPECT_EQ(placed.bottom - placed.top, 48);
    EXPECT_TRUE(IsWindowVisible(bar.Window()));

    // Each expected height is 32 times the scale, rounded: 1.1 gives 35.2 and so 35, 1.75 gives
    // 56; the 0.5 entry is raised to 1.0 by std::max before the call, so it expects 32.
    const std::pair<float, int> heights[] = {{0.5f, 32}, {1.0f, 32}, {1.1f, 35}, {1.25f, 40}, {1.5f, 48}, {1.75f, 56}};
    for (auto [scale, height] : heights) EXPECT_EQ(TopBarHeightPixels(std::max(scale, 1.0f)), height) << scale;
}

TEST_F(TopBarWindowTest, HidingShowingAndShuttingDown) {
    // A second bar shares the fixture's system hooks so its calls are recorded, but with
    // showTopBar off its first Apply must create nothing.
    TopBarWindow never;
    never.system = bar.system;
    config.showTopBar = false;
    never.Apply(nullptr, config, 1.0f);
    EXPECT_EQ(never.Window(), nullptr) << "a bar that was never shown is not created";
    EXPECT_FALSE(never.feed.store.openAttempted) << "nor is the store opened";

    config.showTopBar = true;
    Apply();
    HWND window = bar.Window();
    // The bar is already showing, so passing false must change nothing.
    bar.SetHiddenForFullscreen(false);
    EXPECT_TRUE(IsWindowVisible(window)) << "the same value does nothing";
    // A popover is opened first so that hiding can be shown to close it.
    bar.popover.Show(PopoverKind::Sound, nullptr, {0, 0}, config, 1.0f);
    bar.SetHiddenForFullscreen(true);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(bar.popover.visible);
    Apply();
    EXPECT_FALSE(IsWindowVisible(window)) << "a new configuration keeps it hidden";
    EXPECT_TRUE(bar.appBarRegistered) << "the registration stays";
    bar.SetHiddenForFullscreen(false);
    EXPECT_TRUE(IsWindowVisible(window));

    // Unlike the fullscreen hide, switching the bar off in the config also drops the app-bar
    // registration, and switching it back on restores both.
    config.showTopBar = false;
    Apply();
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(bar.appBarRegistered);
    config.showTopBar = true;
    Apply();
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_TRUE(bar.appBarRegistered);

    bar.Shutdown();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_NE(Last(ABM_REMOVE), nullptr);
    // The call count taken after the first shutdown proves the second makes no system calls.
    const size_t count = calls.size();
    bar.Shutdown();
    EXPECT_EQ(calls.size(), count) << "a second shutdown does nothing";
}

TEST_F(TopBarWindowTest, PaintsTextBatteryAndBadgesInBothThemes) {
    status.hasBattery = true;
    status.batteryPercent = 20;
    // At scale 2 item coordinates in DIP are doubled to get surface pixels.
    Apply(2.0f);
    const TopBarItem* battery = Item(kTopBarBattery);
    ASSERT_NE(battery, nullptr);
    const int cy = bar.Content().height / 2;
    // x0 is the battery body's left edge in pixels, the item's left doubled plus a 12-pixel inset;
    // the body is 36 pixels wide, so x1 is its right end.
    const int x0 = static_cast<int>(battery->left * 2.0f) + 12;
    const int x1 = x0 + 36;
    // The terminal is drawn in the text colour; the fill 2 px inside the body.
    ExpectPixel(SurfacePixel(bar.Content().surface, x1 + 3, cy), 255, 255, 255, 255, "text on a dark bar");
    // The alert colour at 20 % and the text colour at 21 % put the alert threshold between those
    // two values.
    ExpectPixel(SurfacePixel(bar.Content().surface, x0 + 5, cy), 61, 73, 233, 245, "alert at 20 %");
    bar.status.batteryPercent = 21;
    bar.Redraw();
    ExpectPixel(SurfacePixel(bar.Content().surface, x0 + 5, cy), 255, 255, 255, 255, "text at 21 %");
    // On AC the fill takes the charging colour even at 21 %.
    bar.status.acOnline = true;
    bar.Redraw();
    ExpectPixel(SurfacePixel(bar.Content().surface, x0 + 5, cy), 113, 206, 44, 245, "charging on AC");

    config.theme = 2;
    Apply(2.0f);
    ExpectPixel(SurfacePixel(bar.Content().surface, x1 + 3, cy), 18, 10, 8, 252, "text on a light bar");
    // Ink snapshots the surface so the tick can be shown to change it without a new Apply.
    const std::vector<uint32_t> before = Ink();
    status.clockText = L"12月9日 周二  07:13";  // the same length: no relayout
    // WM_TIMER with id 1 is sent straight to the window procedure, so its redraw is done before
    // SendMessageW returns.
    SendMessageW(bar.Window(), WM_TIMER, 1, 0);
    EXPECT_NE(Ink(), before) << "a minute's tick draws the new minute";
}

TEST_F(TopBarWindowTest, PaintsHighlightDotChevronAndTrayIcons) {
    // One tray entry keyed by its executable path; with original icons on, the bar draws that
    // icon's own pixels.
    tray = {TrayIconInfo{}};
    tray[0].key = L"C:\\Apps\\Tool.exe";
    tray[0].displayName = L"Tool";
    tray[0].exePath = tray[0].key;
    config.topBarOriginalTrayIcons = true;
    Apply(2.0f);
    // Kept to check later that redraws at the same size reuse this surface rather than recreate
    // it.
    const comp::CompositionDrawingSurface first = bar.Content().surface;
    const int cy = bar.Content().height / 2;
    auto centre = [&](int32_t id) {
        const TopBarItem* item = Item(id);
        return item ? static_cast<int>((item->left + item->right)) : -1;  // (L + R) / 2 at scale 2
    };

    // One highlight when hovered and active are the same item.
    const TopBarItem* sound = Item(kTopBarSound);
    ASSERT_NE(sound, nullptr);
    // With both ids on one item the highlight must be painted once; a doubled translucent fill
    // would raise the alpha above about 51.
    bar.hoveredItemId = bar.activeItemId = kTopBarSound;
    bar.Redraw();
    const int hx = static_cast<int>(sound->left * 2.0f) + 5;
    EXPECT_NEAR(SurfacePixel(bar.Content().surface, hx, cy).a, 51, 2) << "highlight fill drawn once";
    EXPECT_TRUE(bar.Content().surface == first) << "the surface is kept while its size holds";
    bar.hoveredItemId = bar.activeItemId = 0;

    // The unread dot, or under do-not-disturb the slash and nothing red.
    const int bell = centre(kTopBarNotifications);
    auto reddest = [&] {
        int best = 0;
        // Scans a band 28 pixels each side of the bell's centre over the full height; a pixel
        // counts as red only if r > 150 and g < 110, and 0 means none was found.
        for (int x = bell - 28; x <= bell + 28; ++x) {
            for (int y = 0; y < bar.Content().height; ++y) {
                Bgra p = SurfacePixel(bar.Content().surface, x, y);
                if (p.r > 150 && p.g < 110) best = std::max(best, p.r);
            }
        }
        return best;
    };
    EXPECT_EQ(reddest(), 0);
    // Two unread items bring up the dot; do-not-disturb must hide it while the count stays 2.
    bar.feed.store.unreadCount = 2;
    bar.Redraw();
    EXPECT_GT(reddest(), 200) << "the unread dot";
    config.doNotDisturb = true;
    bar.Redraw();
    EXPECT_EQ(reddest(), 0) << "no dot under do-not-disturb";
    config.doNotDisturb = false;

    // The chevron points right while the icons show, left while collapsed.
    const int toggle = centre(kTopBarTrayToggle);
    // Alpha above 150 three pixels right of centre and below 60 three pixels left puts the ink on
    // the right, the tip of a right-pointing chevron.
    EXPECT_GT(SurfacePixel(bar.Content().surface, toggle + 3, cy).a, 150);
    EXPECT_LT(SurfacePixel(bar.Content().surface, toggle - 3, cy).a, 60);
    bar.trayCollapsed = true;
    // Layout must run before Redraw because collapsing moves the toggle; its centre is read again
    // afterwards.
    bar.Layout();
    bar.Redraw();
    const int collapsed = centre(kTopBarTrayToggle);
    EXPECT_GT(SurfacePixel(bar.Content().surface, collapsed - 3, cy).a, 150);
    EXPECT_LT(SurfacePixel(bar.Content().surface, collapsed + 3, cy).a, 60);
    bar.trayCollapsed = false;
    bar.Layout();
    bar.Redraw();

    // Original pixels, then grey templates kept per theme.
    const int icon = centre(kTopBarTrayIconBase);
    // In original mode the icon's centre pixel is pure red, so a grey template is told apart by r
    // close to g.
    Bgra original = SurfacePixel(bar.Content().surface, icon, cy);
    EXPECT_EQ(original.r, 255);
    EXPECT_EQ(original.g, 0);
    config.topBarOriginalTrayIcons = false;
    Apply(2.0f);
    Bgra templ = SurfacePixel(bar.Content().surface, icon, cy);
    EXPECT_NEAR(templ.r, templ.g, 3) << "a grey template";
    config.theme = 2;
    Apply(2.0f);
    // Template pixels are keyed by the lower-cased path plus a theme suffix, #d or #l, so after
    // both themes both entries exist while the source icon was extracted only once.
    EXPECT_EQ(bar.trayTemplatePixels.count(L"c:\\apps\\tool.exe#d"), 1u);
    EXPECT_EQ(bar.trayTemplatePixels.count(L"c:\\apps\\tool.exe#l"), 1u);
    EXPECT_EQ(bar.trayIconPixels.size(), 1u) << "the icon is extracted once";
}

TEST_F(TopBarWindowTest, ALostDeviceAtDrawingIsReportedAndRecovered) {
    Apply();
    // The injected failure makes the next device use fail; TakeDeviceLost must then report that it
    // reached the host.
    host.graphicsDevice.InjectFailure(static_cast<HRESULT>(0x887A0005));
    bar.hoveredItemId = kTopBarSound;  // a redraw with nothing changed leaves the device alone
    bar.Redraw();
    ASSERT_TRUE(host.TakeDeviceLost());
    // A new device is created and handed to the host before RecoverDevice, which builds a new
    // surface on it.
    ASSERT_TRUE(graphics.Create());
    host.SetRenderingDevice(graphics);
    const comp::CompositionDrawingSurface before = bar.Content().surface;
    bar.RecoverDevice();
    Apply();  // and the passes that finish its picture
    EXPECT_FALSE(bar.Content().surface == before) << "a new surface";
    int inked = 0;
    // Counts pixels on row 16 with alpha above 128; more than 20 shows content was redrawn, not
    // just an empty surface.
    for (int x = 0; x < bar.Content().width; ++x) inked += SurfacePixel(bar.Content().surface, x, 16).a > 128;
    EXPECT_GT(inked, 20) << "the picture is back";
}

TEST_F(TopBarWindowTest, AClockTickShowsOnlyTheClockAgainAndTheSamePixelsAsAFreshPaint) {
    Apply();
    // Committing first clears earlier damage, so LastDamage afterwards reflects only the tick.
    host.compositor.Commit();
    status.clockText = L"12月9日 周二  07:13";
    bar.StatusTick();
    host.compositor.Commit();
    const TopBarItem* clock = Item(kTopBarClock);
    ASSERT_NE(clock, nullptr);
    const RECT shownAgain = bar.Target().LastDamage();
    EXPECT_LE(shownAgain.left, clock->left);
    EXPECT_GE(shownAgain.right, clock->right);
    // The damage may exceed the clock's box, but by less than 40 pixels in width, so it cannot
    // take in neighbouring items.
    EXPECT_LT(shownAgain.right - shownAgain.left, (clock->right - clock->left) + 40) << "the clock alone";
    const std::vector<uint32_t> partial = Ink();
    const raster::Image presented = bar.Target().PresentedPixels();
    // Clearing the painted pieces makes the count below only what RecoverDevice paints in its
    // first pass.
    host.paintedPixels.Clear();
    bar.RecoverDevice();  // a new surface, every piece painted afresh
    EXPECT_EQ(host.paintedPixels.Size(), 3u) << "three pieces a pass, the rest in passes posted after it";
    EXPECT_TRUE(Ink() == std::vector<uint32_t>(Ink().size(), 0u)) << "nothing shows before the picture is whole";
    Apply();
    host.compositor.Commit();
    // Once the posted passes finish, the fresh paint must match the tick-updated picture exactly,
    // in Ink and in the presented pixels.
    EXPECT_TRUE(Ink() == partial);
    const raster::Image fresh = bar.Target().PresentedPixels();
    // Sizes are asserted equal first so std::equal cannot read past the end of presented.
    ASSERT_EQ(fresh.Width() * fresh.Height(), presented.Width() * presented.Height());
    EXPECT_TRUE(std::equal(fresh.Data(), fresh.Data() + fresh.Width() * fresh.Height(), presented.Data()));
}

// The dock's idle trim and the launcher's labels leave the bar the pieces it
// shows and its coming ten minutes, painted three a pass: no tick paints until
// the tenth minute shows; a hidden bar holds none.
TEST_F(TopBarWindowTest, TheComingMinutesOutlastTheIdleTrimAndAFullCache) {
    int shown = 12;
    // shown is captured by reference so the text ahead follows the loop: with shown at 13, one
    // minute ahead gives 07:14.
    bar.system.clockTextAhead = [&](int minutes) { return L"12月9日 周二  07:" + std::to_wstring(shown + minutes); };
    const auto tick = [&] {  // and what it posts, as the message loop runs it
        bar.StatusTick();
        // Drains only messages posted to the bar's window, running the passes StatusTick posts.
        for (MSG m; PeekMessageW(&m, bar.Window(), 0, 0, PM_REMOVE);) DispatchMessageW(&m);
    };
    Apply();
    tick();
    // Forty 512 × 256 labels fill the cache, then ReleaseUnheld trims everything not held; kept is
    // what the bar still holds.
    for (int i = 0; i < 40; ++i) host.paintedPixels.Keep(L"label " + std::to_wstring(i), raster::Image(512, 256));
    host.paintedPixels.ReleaseUnheld();
    const size_t kept = host.paintedPixels.Size();
    for (shown = 13; shown <= 22; ++shown) {
        status.clockText = L"12月9日 周二  07:" + std::to_wstring(shown);
        tick();
        bar.StatusTick();  // at 07:22 the next ten begin, three now and the rest in passes posted
        // Ticks 13 through 21 show minutes already painted ahead, so the count holds; only the
        // tick at 22 adds the three pieces of the next run.
        EXPECT_EQ(host.paintedPixels.Size(), kept + (shown == 22 ? 3 : 0)) << "painted at 07:" << shown;
    }
    config.showTopBar = false;
    // Hiding the bar must let go of every piece, so after the trim nothing is left.
    Apply();
    tick();
    host.paintedPixels.ReleaseUnheld();
    EXPECT_EQ(host.paintedPixels.Size(), 0u) << "nothing painted or held once hidden";
}

// The coming minute's piece (7 pixels past the clock on each side) cannot be kept.
TEST_F(TopBarWindowTest, AClockPaintedAheadThatFailsLeavesTheShownMinute) {
    bar.system.clockTextAhead = [](int minutes) { return L"12月9日 周二  07:" + std::to_wstring(12 + minutes); };
    Apply();
    const TopBarItem* clock = Item(kTopBarClock);
    ASSERT_NE(clock, nullptr);
    // Arms the size of one clock piece: ceil(right) − floor(left) + 14 columns, times the content
    // height, times 4 bytes per pixel; left 100.4 and right 180.6 give 95 columns, and at height
    // 32 that is 12160 bytes.
    failAllocationOf =
        static_cast<size_t>(std::ceil(clock->right) - std::floor(clock->left) + 14) * bar.Content().height * 4;
    EXPECT_THROW(bar.StatusTick(), std::bad_alloc);
    // The failed paint ahead must leave the shown clock text as it was.
    EXPECT_EQ(bar.status.clockText, status.clockText);
}
