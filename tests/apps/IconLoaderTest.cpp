/*
 * Checks IconLoader's key formats, its least-recently-used surface cache, how RequestAsync decides
 * whether to queue work, and how surfaces are built from pixels in memory, from the disk cache or
 * from built-in glyphs. Tests that draw need a Direct2D device through IconTestDevice and skip
 * without one; the others run on an IconTestHost with no device, or with no host at all. Pixels
 * are seeded straight into loader.pixels under request or icon keys, so no extraction runs. The
 * surface keys checked with HasSurface are the same strings that MakeRequestKey and MakeIconKey
 * return.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "IconTestDevice.h"
#include "apps/IconDiskCache.h"
#include "apps/IconLoader.h"
#include "apps/IconRendering.h"

namespace {

// Builds an opaque single-colour bitmap with channels in B, G, R, A order, so Solid(w, h, 0, 0,
// 255) is pure red.
IconBitmap Solid(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
    IconBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    for (int i = 0; i < width * height; ++i) bitmap.pixels.insert(bitmap.pixels.end(), {b, g, r, 255});
    return bitmap;
}

// Distinct executable paths for the cache tests; Key(7) gives C:\Apps\App7.exe.
std::wstring Key(int n) { return L"C:\\Apps\\App" + std::to_wstring(n) + L".exe"; }

}  // namespace

TEST(IconLoaderKeys, KeysFollowTheirForms) {
    // Request keys lowercase the item, turn forward slashes into backslashes, and append @size and
    // then #mac or #win.
    EXPECT_EQ(IconLoader::MakeRequestKey(L"C:/Tools/App.exe", 54, true), L"c:\\tools\\app.exe@54#mac");
    // Icon keys add a shell: prefix and clamp the size, so 200 becomes 160; a count of 3 appends
    // #f3.
    EXPECT_EQ(IconLoader::MakeIconKey(L"c:\\tools\\app.exe", L"", 200, false, 3),
              L"shell:c:\\tools\\app.exe@160#win#f3");
    // A count of 0 leaves the #f suffix off, and so does a count of 1 in the next expectation.
    EXPECT_EQ(IconLoader::MakeIconKey(L"c:\\tools\\app.exe", L"", 200, false, 0),
              L"shell:c:\\tools\\app.exe@160#win");
    EXPECT_EQ(IconLoader::MakeIconKey(L"c:\\tools\\app.exe", L"", 48, true, 1),
              L"shell:c:\\tools\\app.exe@48#mac");
    // With an empty first argument the key is built from the second, normalised the same way.
    EXPECT_EQ(IconLoader::MakeIconKey(L"", L"D:/X/Y.EXE", 48, false, 2), L"shell:d:\\x\\y.exe@48#win#f2");
    // A non-empty first argument wins, so the path in the second argument plays no part here.
    EXPECT_EQ(IconLoader::MakeIconKey(L"Microsoft.App_x!App", L"D:\\y.exe", 48, false, 0),
              L"shell:microsoft.app_x!app@48#win");
    // Every size is clamped to 32..160 before it enters a key.
    EXPECT_EQ(IconLoader::MakeRequestKey(L"a", 20, false), IconLoader::MakeRequestKey(L"a", 32, false));
    // A negative size clamps up to 32.
    EXPECT_EQ(IconLoader::MakeRequestKey(L"a", -5, false), L"a@32#win");
    EXPECT_EQ(IconLoader::MakeRequestKey(L"a", 161, false), L"a@160#win");
    EXPECT_EQ(IconLoader::MakeRequestKey(L"a", 160, false), L"a@160#win");
    // In mac style the extraction size shrinks: 60 gives 38 and 160 gives 102, while 48 gives 32.
    EXPECT_EQ(ExtractionPixelSize(48, true), 32);
    EXPECT_EQ(ExtractionPixelSize(60, true), 38);
    EXPECT_EQ(ExtractionPixelSize(160, true), 102);
    // In win style a size inside the range passes through unchanged, and 10 clamps up to 32.
    EXPECT_EQ(ExtractionPixelSize(60, false), 60);
    EXPECT_EQ(ExtractionPixelSize(10, false), 32);
}

TEST(IconLoaderMemory, SurfaceCacheEvictsTheLeastRecentlyUsed) {
    IconTestHost host;
    IconLoader loader;
    loader.host = &host;
    std::vector<IconSurfaceRef> surfaces;
    // 256 entries fill the cache, as the expectations after the extra insert show.
    for (int n = 0; n < 256; ++n) {
        surfaces.push_back(std::make_shared<IconSurface>());
        loader.PutSurface(IconLoader::MakeRequestKey(Key(n), 48, false), surfaces.back());
    }
    EXPECT_EQ(loader.SurfaceCount(), 256u);
    // A hit makes entry 0 the most recently used.
    EXPECT_EQ(loader.GetIconSurface(Key(0), Key(0), L"", 48, false), surfaces[0]);

    // One more distinct key leaves the count at 256, so exactly one entry is evicted.
    loader.PutSurface(L"extra", std::make_shared<IconSurface>());
    EXPECT_EQ(loader.SurfaceCount(), 256u);
    EXPECT_TRUE(loader.HasSurface(IconLoader::MakeRequestKey(Key(0), 48, false)));
    // Key(1) is now the oldest entry, because the hit above refreshed Key(0).
    EXPECT_FALSE(loader.HasSurface(IconLoader::MakeRequestKey(Key(1), 48, false)))
        << "the least recently used entry leaves";
    EXPECT_TRUE(loader.HasSurface(L"extra"));

    // Replacing keeps the count and makes the entry the most recent.
    auto replacement = std::make_shared<IconSurface>();
    // Putting an existing key replaces its surface without adding an entry and makes it the
    // newest, so the next insert evicts Key(3) instead.
    loader.PutSurface(IconLoader::MakeRequestKey(Key(2), 48, false), replacement);
    EXPECT_EQ(loader.SurfaceCount(), 256u);
    loader.PutSurface(L"extra2", std::make_shared<IconSurface>());
    EXPECT_TRUE(loader.HasSurface(IconLoader::MakeRequestKey(Key(2), 48, false)));
    EXPECT_FALSE(loader.HasSurface(IconLoader::MakeRequestKey(Key(3), 48, false)));
    // A cached surface is returned even with an empty path, because the lookup goes by key.
    EXPECT_EQ(loader.GetIconSurface(Key(2), L"", L"", 48, false), replacement);

    // Clearing empties both the surface map and its recency index.
    loader.ClearMemoryCaches();
    EXPECT_EQ(loader.SurfaceCount(), 0u);
    EXPECT_EQ(loader.surfaceIndex.size(), 0u);
}

TEST(IconLoaderMemory, NothingWithoutAHost) {
    IconLoader loader;
    // Even with pixels ready in memory, each getter below returns null while no host is set.
    loader.pixels[IconLoader::MakeRequestKey(Key(1), 48, false)] = Solid(48, 48, 1, 2, 3);
    EXPECT_EQ(loader.GetIconSurface(Key(1), Key(1), L"", 48, false), nullptr);
    EXPECT_EQ(loader.GetIconSurfaceSync(Key(1), L"", L"", 48, false, 0), nullptr);
    EXPECT_EQ(loader.GetLaunchpadSurface(48, true), nullptr);
}

TEST(IconLoaderRequests, RequestAsyncQueuesOnlyWhatIsNeeded) {
    IconLoader loader;
    // An empty path gives nothing to extract, so no request is queued and no worker is started.
    loader.RequestAsync(L"item", L"", L"Name", 48, false);
    EXPECT_EQ(loader.QueuedCount(), 0u);
    EXPECT_EQ(loader.WorkerCount(), 0u) << "an empty path starts nothing";

    // Size 20 clamps to 32, so this key equals the one the request below builds for Item at 32.
    const std::wstring key = IconLoader::MakeRequestKey(L"Item", 20, false);
    loader.pendingKeys.insert(key);
    // The pending key alone blocks the request, although its path and name are new.
    loader.RequestAsync(L"Item", L"C:\\other.exe", L"Other", 32, false);
    EXPECT_EQ(loader.QueuedCount(), 0u) << "a pending key is not queued again";
    EXPECT_EQ(loader.WorkerCount(), 0u);
    loader.pendingKeys.clear();

    // Pixels stored under the lowercased key satisfy a request that differs only in letter case.
    loader.pixels[key] = Solid(32, 32, 1, 1, 1);
    loader.RequestAsync(L"item", L"C:\\other.exe", L"", 32, false);
    EXPECT_EQ(loader.PendingCount(), 0u) << "pixels already in memory";

    // After Stop, a new request is refused and does not start workers again.
    loader.Stop();
    loader.pixels.clear();
    loader.RequestAsync(L"item", L"C:\\other.exe", L"", 32, false);
    EXPECT_EQ(loader.QueuedCount(), 0u) << "nothing after Stop";
    EXPECT_EQ(loader.PendingCount(), 0u);
    EXPECT_EQ(loader.WorkerCount(), 0u) << "Stop is not undone by a request";
}

class IconLoaderSurfaces : public ::testing::Test {
protected:
    // GTEST_SKIP in SetUp skips the test body, so every test in this fixture needs a real device;
    // the graphics share the device's DirectWrite factory.
    void SetUp() override {
        if (!device.Ready()) GTEST_SKIP() << "no Direct2D device";
        graphics.dwrite = device.DWrite();
        loader.host = &host;
        loader.graphics = &graphics;
    }
    IconTestDevice device;
    IconTestHost host{&device};
    IconGraphics graphics;
    IconLoader loader;
};

TEST_F(IconLoaderSurfaces, BuiltinGlyphsWinInMacStyle) {
    const std::wstring notepad = L"C:\\Windows\\notepad.exe";
    const IconBitmap red = Solid(32, 32, 0, 0, 255);
    // The same red pixels go under both style keys, so only the style decides what is drawn.
    loader.pixels[IconLoader::MakeRequestKey(notepad, 48, true)] = red;
    loader.pixels[IconLoader::MakeRequestKey(notepad, 48, false)] = red;

    IconSurfaceRef mac = loader.GetIconSurface(notepad, notepad, L"Notepad", 48, true);
    ASSERT_NE(mac, nullptr);
    PixelImage glyph = host.Pixels(mac);
    // The point (24, 8) lies in the glyph's top band; green above 150 rules out the stored red,
    // whose green is 0.
    Pixel band = glyph.At(24, 8);
    EXPECT_GT(band.g, 150) << "the notepad's yellow band, not the red pixels";

    // In win style the stored pixels are drawn instead of the glyph.
    IconSurfaceRef plain = loader.GetIconSurface(notepad, notepad, L"Notepad", 48, false);
    ASSERT_NE(plain, nullptr);
    PixelImage pixels = host.Pixels(plain);
    EXPECT_EQ(pixels.At(10, 10).r, 255);
    EXPECT_EQ(pixels.At(10, 10).g, 0);
    // The 32 by 32 bitmap is scaled over the full 48 by 48 surface, so a point near the far corner
    // is still red.
    EXPECT_EQ(pixels.At(40, 40).r, 255) << "32 x 32 pixels fill a 48 x 48 surface";

    // A second mac request hits the surface cache even with an empty name.
    EXPECT_EQ(loader.GetIconSurface(notepad, notepad, L"", 48, true), mac) << "cached";
}

TEST_F(IconLoaderSurfaces, DiskCacheFillsThePixelStoreAndTheRecentList) {
    const std::wstring item = L"C:\\NoSuchFolder\\DiskOnly.exe";
    const std::wstring key = IconLoader::MakeRequestKey(item, 40, false);
    const std::wstring file = IconLoader::CacheFilePath(key, item);
    // The cache file is written for a path that does not exist, so the pixels can only come from
    // disk.
    IconLoader::WriteCacheFile(key, item, Solid(40, 40, 255, 0, 0));
    ASSERT_TRUE(IconLoader::HasCacheFile(key, item));

    IconSurfaceRef surface = loader.GetIconSurface(item, item, L"", 40, false);
    // The file is deleted before any assertion can return early; the later lookup then has to be
    // served from memory.
    DeleteFileW(file.c_str());
    ASSERT_NE(surface, nullptr);
    // Solid(40, 40, 255, 0, 0) is blue, so the blue channel reads 255.
    EXPECT_EQ(host.Pixels(surface).At(20, 20).b, 255);
    EXPECT_EQ(loader.pixels.count(key), 1u);
    // Reading the file puts its path on the recent list as the only entry.
    EXPECT_EQ(loader.RecentPaths(), std::vector<std::wstring>{file});
    EXPECT_EQ(loader.GetIconSurface(item, item, L"", 40, false), surface);

    // Nowhere to be found: null, so the caller queues a request.
    EXPECT_EQ(loader.GetIconSurface(L"C:\\NoSuchFolder\\Other.exe", L"C:\\NoSuchFolder\\Other.exe",
                                    L"", 40, false),
              nullptr);
}

TEST_F(IconLoaderSurfaces, TilesWithCountsShareThePixelsAndCarryABadge) {
    const std::wstring id = L"C:\\Tools\\Tile.exe";
    // The pixels are stored once, under the icon key for count 0.
    loader.pixels[IconLoader::MakeIconKey(id, L"", 64, false, 0)] = Solid(64, 64, 0, 200, 0);
    // Counts 1 and 2 both draw from those pixels, but they give two different surfaces under two
    // surface keys.
    IconSurfaceRef single = loader.GetIconSurfaceSync(id, L"Tile", L"", 64, false, 1);
    IconSurfaceRef folder = loader.GetIconSurfaceSync(id, L"Tile", L"", 64, false, 2);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(folder, nullptr);
    EXPECT_NE(single, folder);
    // Count 1 uses the same surface key as count 0, without the #f suffix.
    EXPECT_TRUE(loader.HasSurface(L"shell:c:\\tools\\tile.exe@64#win"));
    EXPECT_TRUE(loader.HasSurface(L"shell:c:\\tools\\tile.exe@64#win#f2"));
    // The badge disc sits at 0.8 of the edge; only the folder tile has it.
    EXPECT_EQ(host.Pixels(single).At(51, 58).g, 200);
    // On a 64 pixel tile, (51, 58) lies inside the disc, which covers the stored green of 200.
    EXPECT_LT(host.Pixels(folder).At(51, 58).g, 120);
}

TEST_F(IconLoaderSurfaces, SpecialItemsUseTheirOwnKeys) {
    // Size 20 clamps to 32, as the width and the key show; the call at 32 then returns the same
    // cached surface.
    IconSurfaceRef launchpad = loader.GetLaunchpadSurface(20, false);
    ASSERT_NE(launchpad, nullptr);
    EXPECT_EQ(IconTestHost::Width(launchpad), 32);
    EXPECT_TRUE(loader.HasSurface(L"::launchpad@32#win"));
    EXPECT_EQ(loader.GetLaunchpadSurface(32, false), launchpad);
    // Size 300 clamps to 160 in the settings key.
    ASSERT_NE(loader.GetSettingsSurface(300, true), nullptr);
    EXPECT_TRUE(loader.HasSurface(L"::settings@160#mac"));

    bool full = true;
    // full starts true and is overwritten with the bin's state, which picks the bin_full or
    // bin_empty key.
    IconSurfaceRef bin = loader.GetRecycleBinSurface(48, true, &full);
    ASSERT_NE(bin, nullptr);
    EXPECT_TRUE(loader.HasSurface(full ? L"::bin_full@48#mac" : L"::bin_empty@48#mac"));
    EXPECT_GT(host.Pixels(bin).At(24, 24).a, 100);
    // The shell's own item count must agree with the reported state.
    SHQUERYRBINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(SUCCEEDED(SHQueryRecycleBinW(nullptr, &info)));
    EXPECT_EQ(full, info.i64NumItems > 0);

    // Without the shell's picture (no imaging factory here), the built-in bin.
    IconSurfaceRef plain = loader.GetRecycleBinSurface(48, false, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(loader.HasSurface(full ? L"::bin_full@48#win" : L"::bin_empty@48#win"));
    EXPECT_GT(host.Pixels(plain).At(24, 24).a, 100);

    // When surface creation fails, the getter returns null and caches nothing under that key.
    host.failCreation = true;
    EXPECT_EQ(loader.GetSettingsSurface(64, false), nullptr);
    EXPECT_FALSE(loader.HasSurface(L"::settings@64#win"));
}
