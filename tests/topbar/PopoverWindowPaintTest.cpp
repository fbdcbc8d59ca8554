// The panel painted through its real window: Show with recorded answers, our
// compositor's surface read back (premultiplied B, G, R, A at panel pixels).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "PopoverCanvas.h"
#include "support/CompositorTest.h"
#include "topbar/TopBarPopover.h"

namespace {

class PopoverWindowPaintTest : public testing_support::CompositorTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartCompositor());
        popover.instance = GetModuleHandleW(nullptr);
        popover.device = &graphics;
        popover.host = &host;
        // What Wine answers: sound only, no radio, no DDC, no schemes.
        PopoverServices& s = popover.services;
        // Sound is the only service that reports anything: muted at 0.4.
        s.collectStatus = [] {
            vantreel::SystemStatusSnapshot status;
            status.volume = 0.4f;
            status.muted = true;
            status.volumeAvailable = true;
            return status;
        };
        s.audioOutputDevices = [] {
            return std::vector<vantreel::AudioDevice>{{L"{0}", L"扬声器", true}, {L"{1}", L"耳机", false}};
        };
        s.scanWifi = [](bool) { return vantreel::WifiPanelState{}; };
        s.bluetoothDevices = [] { return vantreel::BluetoothState{}; };
        s.powerSchemeSummary = [] { return vantreel::PowerModeInfo{}; };
        s.hotspotStatus = [] { return vantreel::HotspotStatusInfo{}; };
        s.keepAwakeFlag = [] { return false; };
        s.desktopIconsVisible = [] { return true; };
        s.displayBrightness = [](HMONITOR) { return vantreel::BrightnessInfo{false, 100}; };
        s.trayIcons = [] { return std::vector<TrayIconInfo>{}; };
        // Workers run inline, so every read finishes before Show paints.
        s.startWorker = [](std::function<void()> body) { body(); };
        s.localTime = [] {
            SYSTEMTIME t = {};
            t.wYear = 2025;
            t.wMonth = 10;
            t.wDay = 1;
            t.wDayOfWeek = 3;
            return t;
        };
        config.theme = kGlassThemeDark;
        // Keeps the real pointer away from the panel, which opens under a top anchor.
        SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    void TearDown() override {
        popover.Hide();
        StopCompositor();
    }
    void Show(PopoverKind kind) {
        popover.Show(kind, nullptr, POINT{1800, 36}, config, 1.0f);
        ASSERT_TRUE(popover.visible);
        // The assertion needs a surface so that SurfacePixel has something to read back.
        ASSERT_TRUE(popover.Content().surface);
    }

    TopBarPopover popover;
    DockConfig config;
};

TEST_F(PopoverWindowPaintTest, MutedSoundAndWineControlCenterThroughTheWindow) {
    Show(PopoverKind::Sound);
    EXPECT_EQ(popover.Content().width, 304);
    EXPECT_EQ(popover.Content().height, 238);
    // Each channel may differ by up to 3 from the expected premultiplied value.
    EXPECT_TRUE(Near(SurfacePixel(popover.Content().surface, 263, 26), {245, 127, 10, 245}, 3));
    ASSERT_EQ(popover.hits.size(), 5u);
    EXPECT_EQ(popover.hits[0].id, 102);

    Show(PopoverKind::ControlCenter);
    EXPECT_EQ(popover.Content().width, 332);
    EXPECT_EQ(popover.Content().height, 354);
    // Wi-Fi is off: the first tile's circle is the dim grey over the card.
    EXPECT_TRUE(Near(SurfacePixel(popover.Content().surface, 25, 42), {73, 73, 73, 73}, 3));
    for (const HitItem& hit : popover.hits) EXPECT_NE(hit.id, 507);
    EXPECT_EQ(popover.hits.back().id, 101);
    bool sentence = false;
    // Scans rows 238–259 and columns 26–305, stopping at the first pixel whose alpha is above 120.
    for (int y = 238; y < 260 && !sentence; ++y) {
        for (int x = 26; x < 306 && !sentence; ++x) sentence = SurfacePixel(popover.Content().surface, x, y).a > 120;
    }
    EXPECT_TRUE(sentence) << "the DDC sentence in the brightness track";
}

TEST_F(PopoverWindowPaintTest, CalendarReopensFromItsKeptFrameAsAFreshPaintWould) {
    config.showLunarCalendar = true;
    // The stub's time is copied into a local, and localTime is rebound to read it by reference, so
    // the test can move the clock.
    SYSTEMTIME now = popover.services.localTime();
    popover.services.localTime = [&now] { return now; };
    Show(PopoverKind::Calendar);
    popover.Hide();
    // Only the seconds change, which should leave the kept frame reusable.
    now.wSecond = 17;
    // paintPalette is cleared as a marker: it comes back non-null only when the panel is painted
    // in full.
    popover.paintPalette.reset();
    Show(PopoverKind::Calendar);
    EXPECT_FALSE(popover.paintPalette) << "reopened with nothing painted but its clock";
    const raster::Image kept = popover.Content().surface.Pixels();
    const size_t keptHits = popover.hits.size();
    // Clearing the kept frames forces Redraw to paint everything from scratch, so the result can
    // be compared with the reopened frame.
    popover.keptFrames = {};
    popover.Redraw();
    ASSERT_TRUE(popover.paintPalette);
    const raster::Image& fresh = popover.Content().surface.Pixels();
    ASSERT_EQ(kept.Width(), fresh.Width());
    ASSERT_EQ(kept.Height(), fresh.Height());
    // The reopened frame must match the fresh paint pixel for pixel over width × height values.
    EXPECT_TRUE(std::equal(kept.Data(), kept.Data() + kept.Width() * kept.Height(), fresh.Data()));
    EXPECT_EQ(keptHits, popover.hits.size());
    // Changing the day must trigger a full repaint even when kept frames exist.
    now.wDay = 2;
    popover.paintPalette.reset();
    popover.Redraw();
    EXPECT_TRUE(popover.paintPalette) << "a new day paints the panel anew";
}

}  // namespace
