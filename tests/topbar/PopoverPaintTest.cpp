// The drop-down panel's paint for every kind, dark and light, drawn by
// Direct2D into an offscreen target of the panel's surface size: the hit
// list it records and pixels read back (premultiplied B, G, R, A at panel
// DIP, scale 1).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PopoverCanvas.h"
#include "topbar/TopBarPopover.h"

namespace {

using vantreel::AudioDevice;
using vantreel::BluetoothDevice;
using vantreel::WifiNetwork;

// One expected hit record, in panel DIP. The field order matches the brace lists below: id, left,
// top, right, bottom, index. The tests use index -1 for hits that belong to no row or tile.
struct Hit {
    int32_t id;
    float left, top, right, bottom;
    int32_t index;
};

::testing::AssertionResult SameHits(const std::vector<HitItem>& got, const std::vector<Hit>& want) {
    // Renders a recorded hit as "id (l, t, r, b) #index" so that a failure prints every hit the
    // panel recorded, not only the one that differs.
    auto describe = [](const HitItem& h) {
        return std::to_string(h.id) + " (" + std::to_string(h.left) + ", " + std::to_string(h.top) + ", " +
               std::to_string(h.right) + ", " + std::to_string(h.bottom) + ") #" + std::to_string(h.index);
    };
    std::string all;
    for (const HitItem& h : got) all += "\n  " + describe(h);
    // A count mismatch fails before the pairwise loop, which would otherwise read past the end of
    // the shorter list.
    if (got.size() != want.size()) {
        return ::testing::AssertionFailure() << got.size() << " hits, want " << want.size() << ":" << all;
    }
    for (size_t i = 0; i < want.size(); ++i) {
        const HitItem& g = got[i];
        const Hit& w = want[i];
        // Hits are compared by position, so the panel must record them in exactly the expected
        // order. Ids and indexes must match exactly; coordinates may differ by 0.01 DIP to absorb
        // float rounding.
        if (g.id != w.id || g.index != w.index || std::fabs(g.left - w.left) > 0.01f ||
            std::fabs(g.top - w.top) > 0.01f || std::fabs(g.right - w.right) > 0.01f ||
            std::fabs(g.bottom - w.bottom) > 0.01f) {
            return ::testing::AssertionFailure() << "hit " << i << " differs:" << all;
        }
    }
    return ::testing::AssertionSuccess();
}

// The colour of the most opaque pixel in a rectangle, un-premultiplied.
struct Strongest {
    // r, g and b are straight colour on a 0..255 scale after dividing out alpha; a is the raw
    // 0..255 alpha of the chosen pixel.
    float r = 0, g = 0, b = 0;
    int a = 0;
};
// Scans the half-open box [left, right) x [top, bottom) row by row. Because best.a starts at 0,
// only pixels with alpha above 0 are divided, so there is no division by zero. The strict > keeps
// the first pixel of the top alpha. An all-transparent box returns all zeros. Example:
// premultiplied r 100 at alpha 200 gives 127.5.
Strongest StrongestIn(const CanvasImage& image, int left, int top, int right, int bottom) {
    Strongest best;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const Bgra p = image.At(x, y);
            if (p.a > best.a) best = {p.r * 255.0f / p.a, p.g * 255.0f / p.a, p.b * 255.0f / p.a, p.a};
        }
    }
    return best;
}

// A 48x48 buffer of B, G, R, A bytes at full alpha, so its premultiplied and straight colours are
// the same. The paint test then expects to read the same bytes back where the icon is drawn
// unfaded.
std::vector<uint8_t> OpaqueIcon(uint8_t b, uint8_t g, uint8_t r) {
    std::vector<uint8_t> pixels(48 * 48 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = b;
        pixels[i + 1] = g;
        pixels[i + 2] = r;
        pixels[i + 3] = 255;
    }
    return pixels;
}

WifiNetwork Network(const std::wstring& ssid, uint32_t signal, bool connected = false, bool secured = false,
                    bool hasProfile = false) {
    WifiNetwork network;
    network.ssid = ssid;
    network.signal = signal;
    network.connected = connected;
    network.secured = secured;
    network.hasProfile = hasProfile;
    return network;
}

// Key and exePath are the same path, so the hidden-app list and the icon caches, both keyed by
// that path, find this app.
TrayIconInfo TrayApp(const std::wstring& key, const std::wstring& name) {
    TrayIconInfo app;
    app.key = key;
    app.exePath = key;
    app.displayName = name;
    return app;
}

class PopoverPaintTest : public ::testing::Test {
protected:
    // The members are declared config, canvas, popover, so popover is destroyed first, before the
    // device and settings it points at. A canvas that is not ready stops the test here.
    void SetUp() override {
        ASSERT_TRUE(canvas.Ready());
        popover.device = &canvas.Device();
        popover.config = ConfigView(config);  // the test owns the settings the panel reads
        // Returns the fixture's now at call time, so a test that changes now after SetUp changes
        // what the panel reads.
        popover.services.localTime = [this] { return now; };
        // Records each path it is asked to extract and hands back no pixels. The tray-apps test
        // counts these calls.
        popover.services.loadFileIcon = [this](const std::wstring& path, IWICImagingFactory*, int) {
            iconLoads.push_back(path);
            return std::vector<uint8_t>();
        };
        // A fixed clock of Wednesday, 1 October 2025, 09:05:07 (wDayOfWeek 3 is Wednesday,
        // counting Sunday as 0). The calendar test's "today" cell depends on it.
        now.wYear = 2025;
        now.wMonth = 10;
        now.wDay = 1;
        now.wDayOfWeek = 3;
        now.wHour = 9;
        now.wMinute = 5;
        now.wSecond = 7;
    }
    // As Redraw does: sized for the kind, hits emptied, drawn into a target
    // of the surface's pixel size.
    CanvasImage Paint(PopoverKind kind, bool dark) {
        // The order matters. The kind picks the size, UpdateSize sets width and height from it,
        // and hits are cleared so that the list holds only this paint's hits.
        popover.kind = kind;
        popover.UpdateSize();
        popover.hits.clear();
        // The pixel size is the DIP size times scale, rounded, and never below 32. Example: 304 x
        // 204 at scale 1.5 gives 456 x 306.
        const int w = std::max(static_cast<int>(std::lround(popover.width * popover.scale)), 32);
        const int h = std::max(static_cast<int>(std::lround(popover.height * popover.scale)), 32);
        return canvas.Render(w, h, [&](ID2D1DeviceContext* context) { popover.Paint(context, dark); });
    }

    DockConfig config;
    PopoverCanvas canvas;
    TopBarPopover popover;
    SYSTEMTIME now = {};
    std::vector<std::wstring> iconLoads;
};

// The accent as it reads back: premultiplied B 245, G 127, R 10 at alpha 245.
const Bgra kAccent = {245, 127, 10, 245};

TEST_F(PopoverPaintTest, SoundPanelMutedShowsAccentButtonAndEmptySlider) {
    popover.muted = true;
    popover.volume = 0.6f;
    // The second device carries true. The dot checked as accent at y 167 lies in its row, hit 103
    // #1, which spans 152 to 182.
    popover.audioDevices = {{L"a", L"扬声器", false}, {L"b", L"耳机", true}, {L"c", L"显示器", false}};
    for (const bool dark : {true, false}) {
        CanvasImage image = Paint(PopoverKind::Sound, dark);
        ASSERT_EQ(image.width, 304);
        ASSERT_EQ(image.height, 272);
        // 102 is the small button at the top right. 101 spans the slider. The three 103 rows are
        // 30 DIP tall, pitched 34 and indexed by device. 104 is the full-width bottom row.
        EXPECT_TRUE(SameHits(popover.hits, {{102, 260, 14, 290, 38, -1},
                                            {101, 14, 48, 290, 72, -1},
                                            {103, 14, 118, 290, 148, 0},
                                            {103, 14, 152, 290, 182, 1},
                                            {103, 14, 186, 290, 216, 2},
                                            {104, 14, 234, 290, 262, -1}}));
        EXPECT_EQ(popover.volumeTrack.left, 14);
        EXPECT_EQ(popover.volumeTrack.right, 290);
        // (263, 26) lies inside hit 102's box, 260..290 by 14..38.
        EXPECT_TRUE(Near(image.At(263, 26), kAccent, 3)) << "dark " << dark;
        // Muted, the fill ends at the knob on the left: the middle is the bare track.
        const Bgra middle = image.At(152, 52);
        // (152, 52) is mid-track inside hit 101. The accent has blue far above red, so near-equal
        // red and blue means grey track.
        EXPECT_LT(std::abs(middle.r - middle.b), 8) << "no accent in the track";
        // The default device's dot is accent, the others are dim.
        EXPECT_TRUE(Near(image.At(28, 167), kAccent, 20));
        // (28, 133) is the dot in row 0 (118..148). Blue within 8 of red there means it is not
        // accent.
        EXPECT_LT(image.At(28, 133).b - image.At(28, 133).r, 8);
    }
    popover.muted = false;
    popover.audioDevices.clear();
    // Unmuted with no devices, the panel shrinks to 204 and hit 104 moves up to 166..194.
    CanvasImage image = Paint(PopoverKind::Sound, true);
    EXPECT_EQ(image.height, 204);
    EXPECT_GT(image.At(263, 26).a, 0);
    EXPECT_LT(image.At(263, 26).a, 60) << "the unmuted button is a card";
    // The knob runs from 24.5 to 279.5. At 0.6 it sits at 24.5 + 0.6 * 255 = 177.5, so x 100 lies
    // inside the filled part.
    EXPECT_TRUE(Near(image.At(100, 60), kAccent, 12)) << "filled up to the knob at 0.6";
    EXPECT_TRUE(SameHits(popover.hits, {{102, 260, 14, 290, 38, -1},
                                        {101, 14, 48, 290, 72, -1},
                                        {104, 14, 166, 290, 194, -1}}));
}

TEST_F(PopoverPaintTest, WifiPanelListsTheScrolledRangeWithEthernetAndStatus) {
    popover.wifi.adapterPresent = true;
    popover.wifi.radioOn = true;
    popover.wifi.ethernetConnected = true;
    popover.wifi.ethernetName = L"有线";
    popover.wifi.ethernetSpeed = L"1 Gbps";
    popover.statusLine = L"正在连接「Cafe」...";
    // Signals fall from 90 to 10. Network 3 is connected, 4 is secured and 5 has a profile.
    for (int i = 0; i < 9; ++i) {
        popover.wifi.networks.push_back(Network(L"Net" + std::to_wstring(i), 90 - 10 * i, i == 3, i == 4, i == 5));
    }
    // A scroll of 5 over nine networks shows rows 2 to 8, the same range VisibleWifiRows(5, 9)
    // gives in the parts test.
    popover.wifiScroll = 5;
    for (const bool dark : {true, false}) {
        CanvasImage image = Paint(PopoverKind::Wifi, dark);
        ASSERT_EQ(image.width, 324);
        ASSERT_EQ(image.height, 438);
        std::vector<Hit> want = {{202, 230, 14, 260, 38, -1}, {201, 268, 15, 310, 37, -1}};
        for (int i = 2; i <= 8; ++i) {
            // Row i's top is 98 + 24 + 36 * (i - 2): 122 for row 2, 338 for row 8. Each row keeps
            // its network index, not its place on screen.
            const float y = 98 + 24 + 36 * static_cast<float>(i - 2);
            want.push_back({203, 14, y, 310, y + 32, i});
        }
        want.push_back({205, 14, 400, 310, 428, -1});
        EXPECT_TRUE(SameHits(popover.hits, want));
        // The switch is on: accent under its right half, the white knob there.
        EXPECT_TRUE(Near(image.At(275, 26), kAccent, 3));
        // (299, 26) lies in the right part of switch hit 201 (268..310). Alpha of at least 250
        // there is the opaque knob.
        EXPECT_GE(image.At(299, 26).a, 250);
        // The green dot of the Ethernet row.
        const Bgra green = image.At(28, 69);
        EXPECT_GT(green.g, green.r + 100);
    }

    // With the radio off and no cable, the panel is 188 tall, the same as PanelSize's "radio off".
    // Hit 202 goes, and hit 204 appears as a centred button at 108..216.
    popover.wifi.radioOn = false;
    popover.wifi.ethernetConnected = false;
    popover.statusLine.clear();
    CanvasImage image = Paint(PopoverKind::Wifi, true);
    EXPECT_EQ(image.height, 188);
    EXPECT_TRUE(SameHits(popover.hits, {{201, 268, 15, 310, 37, -1},
                                        {204, 108, 90, 216, 120, -1},
                                        {205, 14, 150, 310, 178, -1}}));
    EXPECT_TRUE(Near(image.At(112, 105), kAccent, 3)) << "the turn-on button";
    // textRuns collects each text the paint draws. With no link speed, the check is only that the
    // IPv4 address is among them.
    std::vector<PopoverTextRun> runs;  // the texts of a wired row whose adapter tells no link speed
    popover.textRuns = &runs;
    popover.wifi.ethernetConnected = true;
    popover.wifi.ethernetSpeed.clear();
    popover.wifi.ethernetIpv4 = L"192.0.2.2";
    Paint(PopoverKind::Wifi, true);
    EXPECT_TRUE(std::any_of(runs.begin(), runs.end(), [](const PopoverTextRun& r) { return r.text == L"192.0.2.2"; }));
}

TEST_F(PopoverPaintTest, BluetoothAndBatteryPanels) {
    popover.bluetooth.radioPresent = true;
    popover.bluetooth.radioOn = false;
    popover.bluetooth.devices = {{L"耳机", true, true}, {L"键盘", false, true}};
    for (const bool dark : {true, false}) {
        CanvasImage image = Paint(PopoverKind::Bluetooth, dark);
        ASSERT_EQ(image.width, 300);
        ASSERT_EQ(image.height, 176);
        // With the radio off, the device rows record no hits: only switch 301 and bottom row 302.
        // (20, 73) still shows a card.
        EXPECT_TRUE(SameHits(popover.hits, {{301, 244, 15, 286, 37, -1}, {302, 14, 138, 286, 166, -1}}));
        EXPECT_GT(image.At(20, 73).a, 0) << "a device card";
    }

    popover.batteryPercent = 3;
    popover.acOnline = false;
    // 7500 s is 2 h 5 min, the estimate BatteryStatusText spells out in the parts test.
    popover.batteryLifeSeconds = 7500;
    for (const bool dark : {true, false}) {
        CanvasImage image = Paint(PopoverKind::Battery, dark);
        ASSERT_EQ(image.width, 276);
        ASSERT_EQ(image.height, 152);
        EXPECT_TRUE(SameHits(popover.hits, {{401, 14, 114, 262, 142, -1}}));
        // 3 % still fills 4 % of the track: up to x 23.92, in accent on battery.
        EXPECT_TRUE(Near(image.At(20, 55), kAccent, 20));
        const Bgra track = image.At(40, 55);
        EXPECT_LT(std::abs(track.r - track.b), 8);
        EXPECT_TRUE(image.AnyOpaque(14, 72, 262, 96, 100)) << "the status text";
    }
    popover.acOnline = true;
    CanvasImage image = Paint(PopoverKind::Battery, true);
    // On AC the same fill pixel turns green: green above blue.
    EXPECT_GT(image.At(20, 55).g, image.At(20, 55).b) << "green on AC power";
}

TEST_F(PopoverPaintTest, ControlCenterTilesSlidersAndHint) {
    popover.wifi.radioOn = true;
    popover.brightness = {true, 70};
    popover.volume = 0.5f;
    for (const bool dark : {true, false}) {
        CanvasImage image = Paint(PopoverKind::ControlCenter, dark);
        ASSERT_EQ(image.width, 332);
        ASSERT_EQ(image.height, 354);
        // Six tiles in two 148-wide columns (14..162, 170..318), 56 tall and pitched 64, indexed
        // in config order. Then brightness hit 507 at 238..260 and volume hit 101 at 308..330.
        EXPECT_TRUE(SameHits(popover.hits, {{501, 14, 14, 162, 70, 0},
                                            {501, 170, 14, 318, 70, 1},
                                            {501, 14, 78, 162, 134, 2},
                                            {501, 170, 78, 318, 134, 3},
                                            {501, 14, 142, 162, 198, 4},
                                            {501, 170, 142, 318, 198, 5},
                                            {507, 26, 238, 306, 260, -1},
                                            {101, 26, 308, 306, 330, -1}}));
        // Accent over the tile's card: the dark card hardly shows, the light one lifts it.
        EXPECT_TRUE(Near(image.At(25, 42), dark ? kAccent : Bgra{253, 135, 18, 253}, 3)) << "Wi-Fi on";
    }
    popover.wifi.radioOn = false;
    CanvasImage image = Paint(PopoverKind::ControlCenter, true);
    EXPECT_TRUE(Near(image.At(25, 42), {73, 73, 73, 73}, 3)) << "Wi-Fi off";
    // The brightness knob sits at 70 % of the track.
    EXPECT_GE(image.At(static_cast<int>(26 + 9.5f + 0.7f * (280 - 19)), 249).a, 250);

    // Five tiles, brightness only and not supported: the sentence, no hit 507.
    config.controlCenterTiles = {L"wifi", L"hotspot", L"keep_awake", L"power_mode", L"theme_mode"};
    config.ccShowVolume = false;
    popover.brightness = {false, 100};
    image = Paint(PopoverKind::ControlCenter, true);
    ASSERT_EQ(image.height, 284);
    ASSERT_EQ(popover.hits.size(), 5u);
    EXPECT_TRUE(SameHits({popover.hits[4]}, {{501, 14, 142, 318, 198, 4}}));
    EXPECT_TRUE(image.AnyOpaque(26, 238, 306, 260, 100)) << "the DDC sentence";

    // With no tiles and no modules, only the hint remains: 76 tall and no hits.
    config.controlCenterTiles.clear();
    config.ccShowBrightness = false;
    image = Paint(PopoverKind::ControlCenter, false);
    ASSERT_EQ(image.height, 76);
    EXPECT_TRUE(popover.hits.empty());
    EXPECT_TRUE(image.AnyOpaque(14, 14, 318, 62, 100)) << "the hint line";
}

TEST_F(PopoverPaintTest, TileGlyphsDrawInsideTheirCircles) {
    config.controlCenterTiles = {L"wifi", L"bluetooth", L"snip", L"lock", L"keep_awake", L"power_mode",
                                         L"hotspot", L"project", L"screen_off", L"theme_mode", L"desktop_icons"};
    config.ccShowBrightness = false;
    config.ccShowVolume = false;
    CanvasImage image = Paint(PopoverKind::ControlCenter, true);
    ASSERT_EQ(popover.hits.size(), 11u);
    for (const HitItem& tile : popover.hits) {
        // (left + 23, top + 28) is the circle's centre; 28 is half the tile's 56 height. Only
        // glyph strokes reach red above 150, since the circles' red is 73 or 10. More than 6 such
        // pixels in the 17x17 box count as a drawn glyph.
        const int cx = static_cast<int>(tile.left) + 23, cy = static_cast<int>(tile.top) + 28;
        // Dark glass: white glyphs over the grey circle (73) or the accent one (red 10).
        int glyph = 0;
        for (int y = cy - 8; y <= cy + 8; ++y) {
            for (int x = cx - 8; x <= cx + 8; ++x) {
                if (image.At(x, y).r > 150) ++glyph;
            }
        }
        EXPECT_GT(glyph, 6) << "tile " << tile.index;
    }
    // The hotspot's arcs bow away from its dot: the inner ring at x +-4.2 is
    // drawn, the space between dot and ring stays clear.
    const HitItem& hotspot = popover.hits[6];
    const int cx = static_cast<int>(hotspot.left) + 23, cy = static_cast<int>(hotspot.top) + 28;
    EXPECT_GT(image.At(cx - 5, cy).r, 150);
    EXPECT_GT(image.At(cx + 4, cy).r, 150);
    EXPECT_LT(image.At(cx - 3, cy).r, 100);
    EXPECT_LT(image.At(cx + 2, cy).r, 100);
}

TEST_F(PopoverPaintTest, CalendarWithLunarDatesAndFestivalColour) {
    popover.calendarYear = 2025;
    popover.calendarMonth = 10;
    config.showLunarCalendar = true;
    for (const bool dark : {true, false}) {
        CanvasImage image = Paint(PopoverKind::Calendar, dark);
        ASSERT_EQ(image.width, 316);
        ASSERT_EQ(image.height, 412);
        // 601 to 603 are the three header buttons at 86..110. 604 and 605 split the bottom row
        // into halves.
        EXPECT_TRUE(SameHits(popover.hits, {{601, 202, 86, 228, 110, -1},
                                            {602, 232, 86, 272, 110, -1},
                                            {603, 276, 86, 302, 110, -1},
                                            {604, 14, 368, 154, 398, -1},
                                            {605, 162, 368, 302, 398, -1}}));
        // The grid is 288 wide, so each column is about 41.14 DIP. The week starts on Monday, so
        // Wednesday is column 2, and x = 14 + 2 * 41.14 + 6 ≈ 102.
        const float cw = (316 - 28) / 7.0f;
        // October 2025 starts on a Wednesday: the 1st (today) is row 0, column 2.
        EXPECT_TRUE(Near(image.At(static_cast<int>(14 + 2 * cw + 6), 160), kAccent, 3));
        // The 6th, Monday of row 1, is the Mid-Autumn festival.
        const Strongest festival = StrongestIn(image, 14, 173 + 19, static_cast<int>(14 + cw), 173 + 35);
        ASSERT_GT(festival.a, 120);
        // The colours are given as Direct2D floats and compared, after scaling by 255, within 12
        // levels.
        const D2D1_COLOR_F want = dark ? D2D1_COLOR_F{1.0f, 0.52f, 0.45f, 1} : D2D1_COLOR_F{0.84f, 0.18f, 0.16f, 1};
        EXPECT_NEAR(festival.r, want.r * 255, 12) << "dark " << dark;
        EXPECT_NEAR(festival.g, want.g * 255, 12);
        EXPECT_NEAR(festival.b, want.b * 255, 12);
        // The 5th, an ordinary day, is in the secondary text colour.
        const Strongest plain = StrongestIn(image, static_cast<int>(14 + 6 * cw), 136 + 19,
                                            static_cast<int>(14 + 7 * cw), 136 + 35);
        // The summed channel gap must exceed 60, so an ordinary day's colour cannot pass for the
        // festival's.
        EXPECT_GT(std::fabs(plain.r - festival.r) + std::fabs(plain.g - festival.g) + std::fabs(plain.b - festival.b),
                  60);
    }

    config.showLunarCalendar = false;
    CanvasImage image = Paint(PopoverKind::Calendar, true);
    // Without lunar lines, the panel is 298 x 338 and every row moves up.
    ASSERT_EQ(image.width, 298);
    ASSERT_EQ(image.height, 338);
    EXPECT_TRUE(SameHits(popover.hits, {{601, 184, 70, 210, 94, -1},
                                        {602, 214, 70, 254, 94, -1},
                                        {603, 258, 70, 284, 94, -1},
                                        {604, 14, 294, 145, 324, -1},
                                        {605, 153, 294, 284, 324, -1}}));
    const float cw = (298 - 28) / 7.0f;
    // The columns are now 270 / 7 ≈ 38.57 wide. 14 + 2.5 * 38.57 - 8 ≈ 94 is inside the left part
    // of today's circle, at y 140.
    EXPECT_TRUE(Near(image.At(static_cast<int>(14 + 2.5f * cw) - 8, 140), kAccent, 3)) << "today's circle";
}

TEST_F(PopoverPaintTest, TrayAppsDrawHiddenIconsFaded) {
    popover.trayApps = {TrayApp(L"c:\\a.exe", L"甲"), TrayApp(L"c:\\b.exe", L"乙"), TrayApp(L"c:\\c.exe", L"丙")};
    config.hiddenTrayApps = {L"c:\\b.exe"};
    config.topBarOriginalTrayIcons = true;
    popover.trayIconCache[L"c:\\a.exe"] = OpaqueIcon(200, 40, 20);
    popover.trayIconCache[L"c:\\b.exe"] = OpaqueIcon(200, 40, 20);
    for (const bool dark : {true, false}) {
        CanvasImage image = Paint(PopoverKind::TrayApps, dark);
        ASSERT_EQ(image.width, 300);
        ASSERT_EQ(image.height, 176);
        std::vector<Hit> want;
        // Each app records three hits that share its index. 701 is the row (14..204), 703 the
        // middle button (206..252) and 702 the right one (256..286). Rows are pitched 36 from 54.
        for (int i = 0; i < 3; ++i) {
            const float y = 54 + 36 * static_cast<float>(i);
            want.push_back({701, 14, y, 204, y + 32, i});
            want.push_back({703, 206, y + 4, 252, y + 28, i});
            want.push_back({702, 256, y + 4, 286, y + 28, i});
        }
        EXPECT_TRUE(SameHits(popover.hits, want));
        // x 30, y 70 is on row 0's icon, which reads back exactly as OpaqueIcon's bytes: an
        // opaque, unaltered icon.
        EXPECT_TRUE(Near(image.At(30, 70), {200, 40, 20, 255}, 3)) << "a visible icon";
        // Row 1 (90..122) belongs to the hidden app. Its icon is drawn at about alpha 115 of 255.
        EXPECT_NEAR(image.At(30, 106).a, 115, 4) << "the hidden one";
        // The hidden row's button reads "显示" in accent.
        const Strongest show = StrongestIn(image, 208, 95, 250, 117);
        EXPECT_GT(show.b, show.r + 100);
    }
    // Only c has no cached icon. It was painted twice, dark and light, yet extracted once, because
    // the empty result is cached too.
    ASSERT_EQ(iconLoads, std::vector<std::wstring>{L"c:\\c.exe"}) << "extracted once, kept even when empty";

    config.topBarOriginalTrayIcons = false;
    CanvasImage image = Paint(PopoverKind::TrayApps, true);
    // After a dark paint, the template cache holds an entry under the path plus "#d".
    EXPECT_EQ(popover.trayTemplateCache.count(L"c:\\a.exe#d"), 1u);
    const Bgra grey = image.At(30, 70);
    EXPECT_LT(std::abs(grey.r - grey.b), 6) << "the grey template";

    popover.trayApps.clear();
    image = Paint(PopoverKind::TrayApps, false);
    // An empty list keeps one row's height, 104, and records no hits.
    EXPECT_EQ(image.height, 104);
    EXPECT_TRUE(popover.hits.empty());
}

TEST_F(PopoverPaintTest, ScaledPaintKeepsHitsInDip) {
    popover.scale = 1.5f;
    popover.muted = true;
    CanvasImage image = Paint(PopoverKind::Sound, true);
    ASSERT_EQ(image.width, 456);
    ASSERT_EQ(image.height, 306);
    // Hits stay in DIP (260..290, as at scale 1), while pixels scale: (263, 26) * 1.5 is (394.5,
    // 39), read at (395, 39).
    EXPECT_TRUE(SameHits({popover.hits[0]}, {{102, 260, 14, 290, 38, -1}}));
    EXPECT_TRUE(Near(image.At(395, 39), kAccent, 3));
}

}  // namespace
