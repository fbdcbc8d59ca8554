// The launcher as a real window on the real device: opening and closing, what
// a reopen redraws, theme and style changes, device loss, the hidden prebuild,
// and the pixels of its chrome.
#include "LauncherWindowFixture.h"

#include <algorithm>

#include "allapps/AllAppsGeometry.h"
#include "allapps/AllAppsPaint.h"
#include "allapps/AllAppsPieces.h"

namespace {

// Reads bits 24–31 of a pixel word as its alpha; every pixel check in these tests treats a pixel
// as one 32-bit value with alpha in the top byte.
int AlphaAt(const comp::CompositionDrawingSurface& surface, int x, int y) {
    const raster::Image& pixels = surface.Pixels();
    return static_cast<int>(pixels.At(x, y) >> 24);
}

// Pixels with any coverage inside a box of a surface.
int CoveredPixels(const comp::CompositionDrawingSurface& surface, int left, int top, int right, int bottom) {
    // Counts pixels with nonzero alpha in the half-open box [left, right) × [top, bottom); a box
    // with right <= left or bottom <= top counts 0.
    int covered = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) covered += AlphaAt(surface, x, y) > 0 ? 1 : 0;
    }
    return covered;
}

}  // namespace

// The expected rectangle assumes a 1080-pixel-tall screen: the panel is 812 × 604, centred on x =
// 960, and its bottom sits at the screen height minus the dock reserve plus 2, so a reserve of 78
// gives 1080 - 76 = 1004.
TEST_F(LauncherWindowTest, ToggleShowsHidesAndIgnoresAQuickReopen) {
    Deliver(FilterFixture());
    int closed = 0;
    apps.callbacks.onClosed = [&] { ++closed; };
    Toggle();
    ASSERT_TRUE(apps.visible);
    EXPECT_TRUE(IsWindowVisible(apps.Window()));
    EXPECT_TRUE(GetWindowLongW(apps.Window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT rect;
    GetWindowRect(apps.Window(), &rect);
    EXPECT_EQ(rect.left, 554);
    EXPECT_EQ(rect.top, 400);
    EXPECT_EQ(rect.right, 1366);
    EXPECT_EQ(rect.bottom, 1004);

    // Called directly rather than through the fixture's Toggle(), which would add 1000 ms to the
    // clock and step over the reopen guard being tested.
    apps.Toggle(nullptr, config, 1.0f, 78.0f);
    EXPECT_FALSE(apps.visible);
    EXPECT_FALSE(IsWindowVisible(apps.Window()));
    EXPECT_EQ(closed, 1);
    // At 249 ms after the close the reopen is swallowed; one more millisecond, 250 in all, and the
    // next toggle opens.
    now += 249;
    apps.Toggle(nullptr, config, 1.0f, 78.0f);
    EXPECT_FALSE(apps.visible) << "a reopen within 250 ms is the closing click";
    now += 1;
    // With a reserve of 120 the bottom moves to 1080 - 118 = 962, so the position is worked out
    // again at each open, not kept from the first one.
    apps.Toggle(nullptr, config, 1.0f, 120.0f);  // the dock grew meanwhile
    EXPECT_TRUE(apps.visible);
    GetWindowRect(apps.Window(), &rect);
    EXPECT_EQ(rect.bottom, 1080 - 118) << "above the dock as it is now";

    // Shutting down while open counts as a close, so the callback runs a second time and the
    // window handle is dropped.
    apps.Shutdown();
    EXPECT_FALSE(apps.visible);
    EXPECT_EQ(apps.Window(), nullptr);
    EXPECT_EQ(closed, 2);
    apps.Shutdown();
    EXPECT_EQ(closed, 2) << "a second shutdown does nothing";
}

TEST_F(LauncherWindowTest, WithoutACompositorToggleOnlyLogs) {
    // FreshLog empties the log first, so exactly one abort line shows the toggle stopped at the
    // missing compositor without making anything visible.
    FreshLog log;
    apps.composition = nullptr;
    Toggle();
    EXPECT_FALSE(apps.visible);
    EXPECT_EQ(Occurrences(ReadDebugLog(), "AllAppsWindow::Toggle aborted: window/visual tree not ready"), 1u);
}

TEST_F(LauncherWindowTest, AnUnchangedReopenRebuildsNothingAChangedViewRebuildsOnPageZero) {
    // Each fixture Toggle() advances the clock by 1000 ms, well past the 250 ms reopen guard, so
    // every call here really opens or closes.
    Deliver(NumberedApps(30));
    Toggle();
    Toggle();
    {
        FreshLog log;
        Toggle();
        EXPECT_TRUE(apps.visible);
        const std::string text = ReadDebugLog();
        EXPECT_EQ(Occurrences(text, "rebuild tiles done"), 0u);
        EXPECT_EQ(Occurrences(text, "opened in"), 1u);
    }
    // Each pass changes one piece of view state while open, closes, then reopens under a log
    // emptied after the close, so only the reopen's lines count; that reopen must rebuild once and
    // reset page, tab and search, listing all 30 entries.
    for (int change = 0; change < 3; ++change) {
        if (change == 0) apps.GoToPage(1, 1);
        if (change == 1) apps.categoryTab = 6;
        if (change == 2) apps.searchText = L"app 2";
        Toggle();
        FreshLog log;
        Toggle();
        EXPECT_EQ(Occurrences(ReadDebugLog(), "rebuild tiles done"), 1u) << change;
        EXPECT_EQ(apps.page, 0);
        EXPECT_EQ(apps.categoryTab, 0);
        EXPECT_TRUE(apps.searchText.empty());
        EXPECT_EQ(apps.visibleEntries.size(), 30u);
    }
}

TEST_F(LauncherWindowTest, AReopenAfterHoveringPresentsTheFirstOpeningsFrame) {
    Deliver(NumberedApps(30));
    Toggle();
    host.compositor.Commit();
    const raster::Image first = apps.Target().PresentedPixels();
    // Puts the pointer over the first tile and over the index bar's second letter and aims both
    // springs at full magnification, so the window closes while holding a hover state unlike the
    // first frame.
    apps.pointerInGrid = apps.pointerOnIndexBar = true;
    apps.pointerX = apps.tileSlots[0].centerX;
    apps.pointerY = apps.tileSlots[0].centerY;
    apps.indexPointerX = LetterCenterX(IndexBarFor(apps.panelWidth, apps.indexLetters.size()), 1);
    apps.gridSpring.target = apps.indexSpring.target = 1.0f;
    for (int i = 0; i < 20; ++i) apps.Tick(1.0f / 60.0f);  // magnified, still growing
    // Closing and reopening must drop that hover state: the presented pixels equal the first
    // opening's, byte for byte.
    Toggle();
    Toggle();
    host.compositor.Commit();
    const raster::Image again = apps.Target().PresentedPixels();
    EXPECT_TRUE(std::equal(first.Data(), first.Data() + first.Width() * first.Height(), again.Data()));
    SendMessageW(apps.Window(), WM_SYSCOMMAND, SC_CLOSE, 0);  // Alt+F4
    // The system close only hides the launcher: the window still exists while visible is false.
    ASSERT_TRUE(IsWindow(apps.Window()) && !apps.visible);
    DestroyWindow(apps.Window());  // lost some other way: made again, drawn afresh
    EXPECT_FALSE(apps.Target()) << "the tree goes with its window";
    // Keeps the next toggle well over 250 ms after the Alt+F4 close.
    now += 1000;
    Toggle();
    host.compositor.Commit();
    const raster::Image made = apps.Target().PresentedPixels();
    // The four-iterator std::equal also fails when the rebuilt frame has a different pixel count.
    EXPECT_TRUE(std::equal(first.Data(), first.Data() + first.Width() * first.Height(), made.Data(),
                           made.Data() + made.Width() * made.Height()));
}

TEST_F(LauncherWindowTest, IconStyleAndThemeChangesReachTheSlotKeys) {
    InstalledApp suite = MakeFolder(L"Suite", AppCategory::Other, L'S',
                                    {MakeApp(L"One", L"C:\\vt\\one.exe", AppCategory::Other, L'O'),
                                     MakeApp(L"Two", L"C:\\vt\\two.exe", AppCategory::Other, L'T'),
                                     MakeApp(L"Three", L"C:\\vt\\three.exe", AppCategory::Other, L'T')});
    // A single folder of three apps, so the first tile is the folder, and its surface key begins
    // with the first member's path.
    Deliver({suite});
    Toggle();
    EXPECT_EQ(apps.tileSlots[0].surfaceKey, L"C:\\vt\\one.exe|70|f3#m#d");
    // Closes before the theme change, so ApplyTheme runs on a hidden window.
    Toggle();

    DockConfig windows = config;
    windows.useMacIcons = false;
    // Switching the icon style clears every slot's key, which makes each tile be drawn again at
    // the next open.
    apps.ApplyTheme(windows, 1.0f);
    for (const AllAppsTileSlot& slot : apps.tileSlots) EXPECT_TRUE(slot.surfaceKey.empty());

    // The reopen passes theme 2 with the fixture's icon style: the key differs from before only in
    // its last character, and the glass is no longer dark.
    config.theme = 2;
    Toggle();
    EXPECT_EQ(apps.tileSlots[0].surfaceKey, L"C:\\vt\\one.exe|70|f3#m#l");
    EXPECT_FALSE(apps.Glass().dark);
}

// Captures a presented frame, makes the device fail during a chrome repaint, recovers on a new
// device, and checks that the next frame matches the first within 2 per channel.
TEST_F(LauncherWindowTest, DeviceLossRedrawsTheSameFrame) {
    Deliver(NumberedApps(30));
    Toggle();
    host.compositor.Commit();
    const raster::Image before = apps.Target().PresentedPixels();

    // With the failure injected, the repaint that follows is what makes the host report a lost
    // device, as TakeDeviceLost then asserts.
    host.graphicsDevice.InjectFailure(static_cast<HRESULT>(0x887A0005));
    apps.closeHovered = true;  // a chrome that looks the same is not painted again
    apps.RedrawChrome();
    // Restored before recovery, so the chrome redrawn on the new device should look like the
    // captured frame.
    apps.closeHovered = false;
    ASSERT_TRUE(host.TakeDeviceLost());
    // The new device is created and handed to the host before the launcher rebuilds its surfaces
    // on it.
    ASSERT_TRUE(graphics.Create());
    host.SetRenderingDevice(graphics);
    apps.HandleDeviceLost();
    host.compositor.Commit();
    const raster::Image after = apps.Target().PresentedPixels();

    ASSERT_EQ(before.Width(), after.Width());
    ASSERT_EQ(before.Height(), after.Height());
    // Largest difference of any byte of any pixel, with each 32-bit word split into four 8-bit
    // channels; the frames pass with at most 2 per channel.
    int worst = 0;
    for (int y = 0; y < before.Height(); ++y) {
        for (int x = 0; x < before.Width(); ++x) {
            const uint32_t a = before.At(x, y);
            const uint32_t b = after.At(x, y);
            for (int shift = 0; shift < 32; shift += 8) {
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 255) -
                                                 static_cast<int>((b >> shift) & 255)));
            }
        }
    }
    EXPECT_LE(worst, 2);
}

TEST_F(LauncherWindowTest, ThePrebuildPlacesTheHiddenWindow) {
    // A catalog already adopted: Initialize starts no worker.
    apps.catalog = NumberedApps(30);
    apps.catalogReady = true;
    apps.Initialize(nullptr, config, 1.0f, 78.0f);
    ASSERT_FALSE(apps.catalogFeed.prewarmThread.joinable());
    SendMessageW(apps.Window(), WM_ALLAPPS_PREBUILD, 0, 0);
    // The chrome is painted alone; the rest comes with the timer, after the thread's other messages.
    EXPECT_TRUE(apps.chromeLook.painted && !apps.visualsValid);
    MSG msg;
    // Dispatches only this window's timer messages until the visuals are built: at most 400
    // passes, each sleeping 5 ms when none is waiting, about 2 s in all.
    for (int i = 0; i < 400 && !apps.visualsValid; ++i) {
        if (PeekMessageW(&msg, apps.Window(), WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
        else Sleep(5);
    }
    EXPECT_TRUE(apps.visualsValid);
    // The prebuild leaves the window hidden but already at the rectangle an open shows: 812 × 604
    // at (554, 400).
    EXPECT_FALSE(IsWindowVisible(apps.Window()));
    RECT rect;
    GetWindowRect(apps.Window(), &rect);
    EXPECT_EQ(rect.left, 554);
    EXPECT_EQ(rect.top, 400);
    EXPECT_EQ(rect.right - rect.left, 812);
    EXPECT_EQ(rect.bottom - rect.top, 604);
}

TEST_F(LauncherWindowTest, ChromePixelsInTheDarkTheme) {
    // 71 numbered apps plus Zulu make 72 entries, which the test expects to fill three pages.
    std::vector<InstalledApp> list = NumberedApps(24 * 3 - 1);
    list.push_back(MakeApp(L"Zulu", L"C:\\vt\\zulu.exe", AppCategory::Office, L'Z'));
    Deliver(list);
    Toggle();
    ASSERT_TRUE(apps.Glass().dark);
    const comp::CompositionDrawingSurface chrome = apps.chromeView.surface;
    ASSERT_TRUE(chrome);
    // One chrome pixel on the selected tab; its top byte, its low byte and bits 16–23 are each
    // checked to within 2.
    const uint32_t accent = chrome.Pixels().At(141, 65);
    EXPECT_NEAR(static_cast<int>(accent >> 24), 235, 2) << "tab 全部 is selected";
    EXPECT_NEAR(static_cast<int>(accent & 255), 235, 2);
    EXPECT_NEAR(static_cast<int>((accent >> 16) & 255), 9, 2);
    // The band where an empty-state text would go has no coverage on the chrome surface while
    // tiles are shown.
    EXPECT_EQ(CoveredPixels(chrome, 200, 300, 580, 330), 0) << "no empty-state text over tiles";

    // Tile labels are the host's kept pixels, equal to a label painted fresh.
    EXPECT_GT(host.paintedPixels.Size(), 0u);
    // Paints the first entry's label again at the cached label size and scale, and compares it
    // pixel for pixel, over cx × cy, with the surface held in the tile cache.
    const SIZE px = apps.cacheLabelPx;
    const std::wstring& name = apps.visibleEntries[0]->name;
    const auto format = MakeTileLabelFormat(graphics.dwriteFactory.Get(), apps.scale);
    const raster::Image fresh = PaintTileLabel(graphics.dwriteFactory.Get(), name, format.Get(), px, true, apps.scale);
    const raster::Image& kept = apps.tileSurfaceCache.at(name).surface.Pixels();
    EXPECT_TRUE(std::equal(kept.Data(), kept.Data() + px.cx * px.cy, fresh.Data()));

    // 72 entries give 3 pages, and page 1 is the middle dot: with 14 px spacing centred on 130,
    // half the 260-px strip, the dots sit at 116, 130 and 144.
    EXPECT_EQ(apps.pageCount, 3);
    apps.GoToPage(1, 1);
    EXPECT_TRUE(apps.pageDotsView.sprite.IsVisible());
    // Three dots 14 px apart, centred on the 260-px strip.
    EXPECT_EQ(AlphaAt(apps.pageDotsView.surface, 130, 9), 245) << "the current page";
    EXPECT_EQ(AlphaAt(apps.pageDotsView.surface, 116, 9), 82);
    EXPECT_EQ(AlphaAt(apps.pageDotsView.surface, 144, 9), 82);
    EXPECT_TRUE(apps.indexBarView.sprite.IsVisible());

    // A search matching only Zulu leaves one page, so the dots hide while the index bar stays.
    apps.searchText = L"zulu";
    apps.RefreshAll();
    EXPECT_FALSE(apps.pageDotsView.sprite.IsVisible()) << "one page";
    EXPECT_TRUE(apps.indexBarView.sprite.IsVisible());

    // A search with no match hides the index bar and shows the empty view on its own surface,
    // while the chrome band checked earlier stays uncovered.
    apps.searchText = L"no such app";
    apps.RefreshAll();
    EXPECT_FALSE(apps.indexBarView.sprite.IsVisible()) << "one letter";
    ASSERT_TRUE(apps.emptyView.sprite.IsVisible());
    EXPECT_GT(CoveredPixels(apps.emptyView.surface, 200, 0, 580, apps.emptyView.height), 20) << "未找到匹配的应用";
    EXPECT_EQ(CoveredPixels(chrome, 200, 300, 580, 330), 0) << "the chrome stays as it was";
}

// A catalog that arrives while a folder is open: the folder is found again by
// its name key, or the view leaves it; no pointer is left into the old list.
TEST_F(LauncherWindowTest, ANewCatalogKeepsOrClosesTheOpenFolder) {
    std::vector<InstalledApp> first = FilterFixture();
    Deliver(first);
    Toggle();
    apps.page = 0;
    apps.pageBeforeFolder = 0;
    // Opens the third top-level entry, a folder; RefreshAll then lists its three children as the
    // visible entries.
    apps.openFolder = &apps.catalog[2];
    apps.RefreshAll();
    ASSERT_EQ(apps.visibleEntries.size(), 3u);

    // True only when the pointer is to a top-level entry or a direct child held by the current
    // catalog, so a pointer into a replaced list fails.
    auto insideCatalog = [&](const InstalledApp* entry) {
        for (const InstalledApp& top : apps.catalog) {
            if (&top == entry) return true;
            for (const InstalledApp& child : top.children) {
                if (&child == entry) return true;
            }
        }
        return false;
    };

    // The new catalog swaps the folder's last member for a new one and inserts Aardvark at the
    // front, moving the folder from index 2 to index 3.
    std::vector<InstalledApp> kept = first;
    kept[2].children.pop_back();
    kept[2].children.push_back(MakeApp(L"New Member", L"C:\\Apps\\Corp\\new.lnk", AppCategory::Office, L'N'));
    kept.insert(kept.begin(), MakeApp(L"Aardvark", L"C:\\Apps\\aardvark.lnk", AppCategory::Other, L'A'));
    Deliver(kept);
    // Adopting the delivered list finds the folder again at its new index and lists its members
    // from the new children.
    SendMessageW(apps.Window(), WM_ALLAPPS_CATALOG_READY, 0, 0);
    ASSERT_NE(apps.openFolder, nullptr);
    EXPECT_TRUE(insideCatalog(apps.openFolder));
    EXPECT_EQ(apps.openFolder, &apps.catalog[3]);
    ASSERT_EQ(apps.visibleEntries.size(), 3u);
    EXPECT_EQ(apps.visibleEntries[2]->name, L"New Member");
    for (const InstalledApp* entry : apps.visibleEntries) EXPECT_TRUE(insideCatalog(entry));

    apps.pageBeforeFolder = 0;
    // Numbered apps include no such folder, so the view leaves it, returns to pageBeforeFolder and
    // lists all 30 apps.
    std::vector<InstalledApp> gone = NumberedApps(30);
    Deliver(gone);
    SendMessageW(apps.Window(), WM_ALLAPPS_CATALOG_READY, 0, 0);
    EXPECT_EQ(apps.openFolder, nullptr);
    EXPECT_EQ(apps.page, 0);
    ASSERT_EQ(apps.visibleEntries.size(), 30u);
    for (const InstalledApp* entry : apps.visibleEntries) EXPECT_TRUE(insideCatalog(entry));
}

// A page seen for the first time leaves the shell's extraction, and the disk
// cache's files, to the icon workers; the tile takes its icon once they have answered.
TEST_F(LauncherWindowTest, AFirstPageVisitLeavesTheExtractionToTheIconWorkers) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::vector<InstalledApp> list = NumberedApps(30);
    // Entry 24, the first of the second page when a page holds 24, gets the test executable's own
    // path as its launch id and target.
    list[24].launchId = list[24].targetPath = self;
    Deliver(list);
    Toggle();
    const int px = GridFor(apps.panelWidth, apps.panelHeight, 1.0f).iconPx;
    const std::wstring onDisk = IconLoader::MakeIconKey(list[25].launchId, list[25].targetPath, px, true, 0);
    // A 2 × 2 icon of 16 bytes, every byte 0xFF, written as the cache file of entry 25.
    IconBitmap cached;
    cached.width = cached.height = 2;
    cached.pixels.assign(16, 0xFF);
    IconLoader::WriteCacheFile(onDisk, list[25].targetPath, cached);
    // Right after the page turn neither icon is loaded: the UI thread has neither extracted the
    // first nor read the second's file.
    apps.GoToPage(1, 1);
    const std::wstring key = IconLoader::MakeIconKey(self, self, px, true, 0);
    EXPECT_FALSE(loader.HasSurface(key)) << "extracted on the UI thread";
    EXPECT_FALSE(loader.HasSurface(onDisk)) << "read on the UI thread";
    while (loader.PendingCount() > 0) Sleep(10);
    apps.OnIconsReady();  // what does not fit in its share of a frame comes at its next message
    // Dispatches every icons-ready message queued for the window, since OnIconsReady leaves what
    // it cannot finish to later messages.
    for (MSG m; PeekMessageW(&m, apps.Window(), WM_ALLAPPS_ICONS_READY, WM_ALLAPPS_ICONS_READY, PM_REMOVE);) {
        DispatchMessageW(&m);
    }
    EXPECT_TRUE(loader.HasSurface(key));
    EXPECT_TRUE(loader.HasSurface(onDisk)) << "its target has no icon: only the cache file has it";
    // Removes the cache file this test wrote so it cannot feed later runs.
    DeleteFileW(IconLoader::CacheFilePath(onDisk, list[25].targetPath).c_str());
    // Names a page turn left for later are drawn by the same messages.
    for (const AllAppsTileSlot& slot : apps.tileSlots) EXPECT_EQ(static_cast<bool>(slot.labelVisual.Brush()), slot.visible);
}
