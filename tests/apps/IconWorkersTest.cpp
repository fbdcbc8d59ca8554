/*
 * Runs IconLoader's background workers against a real executable beside the test binaries. It
 * checks the side effects: icons-ready messages posted to a message-only window, cache files, the
 * in-memory pixel store, the recent list, and the pending and queued counts. The fixture points
 * the loader at that window and acknowledges each message through TakeReadyNotice; a test that
 * drops the acknowledgement sees later icons share one message. Cache files are deleted before and
 * after each test so each request really extracts, and TearDown stops the workers before it
 * deletes any file. The last tests call the bounded pixel store and the extraction helpers
 * directly.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "apps/IconExtraction.h"
#include "apps/IconLoader.h"
#include "IconTestDevice.h"
#include "support/TestSupport.h"

using Microsoft::WRL::ComPtr;
using namespace testing_support;

namespace {

// A message-only window standing in for the dock's input window.
class NotifyWindow {
public:
    // The result of RegisterClassW is ignored; when an earlier test already registered the class,
    // creation uses that registration.
    NotifyWindow() {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"VantreelIconNotifyTest";
        RegisterClassW(&wc);
        // HWND_MESSAGE makes a message-only window, which receives posted messages but is never
        // shown.
        window_ = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
    }
    ~NotifyWindow() { DestroyWindow(window_); }
    HWND Handle() const { return window_; }

    // Counts icons-ready messages until `expected` arrived or the time is up.
    int Collect(int expected, int timeoutMs) {
        // Pumps only this window's icons-ready messages and sleeps 5 ms between passes; the count
        // persists across calls, so expected is a running total.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end && received_ < expected) {
            MSG msg;
            while (PeekMessageW(&msg, window_, WM_DOCK_ICONS_READY, WM_DOCK_ICONS_READY,
                                PM_REMOVE)) {
                // The loader posts both parameters as zero.
                EXPECT_EQ(msg.wParam, 0u);
                EXPECT_EQ(msg.lParam, 0);
                // Acknowledging lets the loader post again for icons that finish later.
                if (owner) owner->TakeReadyNotice();
                ++received_;
            }
            Sleep(5);
        }
        return received_;
    }
    // With a zero timeout the loop condition fails at once, so this returns the count so far
    // without pumping.
    int Received() { return Collect(received_ + 1, 0); }
    IconLoader* owner = nullptr;

private:
    HWND window_ = nullptr;
    int received_ = 0;
};

// Polls every 5 ms and returns false once the deadline passes with the condition still false.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Sleep(5);
    }
    return true;
}

size_t CountIn(const std::wstring& file, const std::string& text) {
    auto bytes = ReadFileBytes(file);
    std::string log(bytes.begin(), bytes.end());
    size_t count = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++count;
    return count;
}

class IconWorkers : public ::testing::Test {
protected:
    void SetUp() override {
        // The target is set before any request so that each finished icon can post.
        loader.SetNotifyTarget(notify.Handle(), WM_DOCK_ICONS_READY);
        notify.owner = &loader;  // acknowledges each message as the dock does
        exe = BinDir() + L"\\vantreel.exe";
        ASSERT_TRUE(FileExists(exe));
    }
    void TearDown() override {
        // Workers are joined first, so none writes a cache file after it is deleted.
        loader.Stop();
        for (const std::wstring& file : written) DeleteFileW(file.c_str());
    }
    // The cache file a request for exe at this size makes, deleted first and
    // again after the test.
    std::wstring FreshCacheFile(const std::wstring& key) {
        // The path depends on both the key and exe, so the same key with another executable gives
        // another file.
        std::wstring file = IconLoader::CacheFilePath(key, exe);
        DeleteFileW(file.c_str());
        written.push_back(file);
        return file;
    }

    NotifyWindow notify;
    IconLoader loader;
    std::wstring exe;
    std::vector<std::wstring> written;
};

}  // namespace

TEST(IconWorkerCount, FollowsTheHardwareThreads) {
    // The expected count is 2 for up to 2 hardware threads and 3 from 3 upward, with 0 (an unknown
    // thread count) also giving 2.
    EXPECT_EQ(IconLoader::WorkerCountFor(0), 2u);
    EXPECT_EQ(IconLoader::WorkerCountFor(1), 2u);
    EXPECT_EQ(IconLoader::WorkerCountFor(2), 2u);
    EXPECT_EQ(IconLoader::WorkerCountFor(3), 3u);
    EXPECT_EQ(IconLoader::WorkerCountFor(8), 3u);

    IconLoader loader;
    loader.StartWorkers();
    EXPECT_EQ(loader.WorkerCount(), IconLoader::WorkerCountFor(std::thread::hardware_concurrency()));
    // A second StartWorkers while workers run leaves the count unchanged.
    loader.StartWorkers();
    EXPECT_EQ(loader.WorkerCount(), IconLoader::WorkerCountFor(std::thread::hardware_concurrency()))
        << "running workers are not doubled";
    loader.Stop();
    EXPECT_EQ(loader.WorkerCount(), 0u);
    loader.StartWorkers();
    EXPECT_GE(loader.WorkerCount(), 2u) << "a fresh set after Stop";
    // Stop sets stopping, and a fresh StartWorkers clears it again.
    EXPECT_FALSE(loader.stopping.load());
    loader.Stop();
}

TEST_F(IconWorkers, RealExecutableGivesOneMessageAndACacheFile) {
    const std::wstring key = IconLoader::MakeRequestKey(L"Dock\\Vantreel", 48, false);
    const std::wstring file = FreshCacheFile(key);
    loader.RequestAsync(L"Dock\\Vantreel", exe, L"Vantreel", 48, false);
    // The first extraction may be slow, hence the 20 second limit; the next Collect waits half a
    // second for a duplicate message.
    ASSERT_EQ(notify.Collect(1, 20000), 1);
    EXPECT_EQ(notify.Collect(2, 500), 1) << "exactly one message";

    IconBitmap onDisk;
    // The file must read back as a cache file for this key and executable, holding visible pixels
    // at least 16 wide.
    ASSERT_TRUE(IconLoader::ReadCacheFile(key, exe, onDisk)) << "a valid cache file";
    EXPECT_TRUE(HasVisibleContent(onDisk));
    EXPECT_GE(onDisk.width, 16);
    {
        // pixelMutex guards the store while workers may still run.
        std::lock_guard<std::mutex> lock(loader.pixelMutex);
        ASSERT_EQ(loader.pixels.count(key), 1u);
        EXPECT_EQ(loader.pixels[key].pixels, onDisk.pixels);
    }
    // The written file becomes the only entry on the recent list.
    EXPECT_EQ(loader.RecentPaths(), std::vector<std::wstring>{file});
    EXPECT_EQ(loader.PendingCount(), 0u);
}

// The failure is logged, so it runs in a helper copied beside its own log file.
TEST(IconWorkerFailures, MissingFileIsLoggedPostsNothingAndCanBeQueuedAgain) {
    // The helper is copied into a temporary folder, so its log file lands there, apart from other
    // runs.
    TempDir dir;
    const std::wstring helper = dir.File(L"icon_log_helper.exe");
    ASSERT_TRUE(CopyFileW((BinDir() + L"\\icon_log_helper.exe").c_str(), helper.c_str(), FALSE));
    const std::wstring missing = dir.File(L"Gone.exe");
    ProcessResult result = RunProcess(helper, L"missing \"" + missing + L"\"", dir.Path());
    ASSERT_TRUE(result.started);
    // Exit code 10 is the helper's report that both requests finished and no message was posted,
    // as the assertion text states.
    EXPECT_EQ(result.exitCode, 10u) << "both attempts ended and no message was posted";
    const std::string line = "] IconLoader: background extraction failed for " + ToUtf8(missing);
    // Two log lines show the failure cleared the pending key, so the second request could queue
    // again.
    EXPECT_EQ(CountIn(dir.File(L"vantreel.log"), line), 2u) << "the second request was queued";
    // A failed extraction writes no cache file.
    EXPECT_FALSE(FileExists(IconLoader::CacheFilePath(IconLoader::MakeRequestKey(L"gone", 48, false),
                                                      missing)));
}

TEST_F(IconWorkers, DuplicateRequestsExtractOnce) {
    const std::wstring key = IconLoader::MakeRequestKey(L"dup", 64, false);
    FreshCacheFile(key);
    // Five requests that differ only in case share one request key, so one becomes pending and the
    // rest are refused.
    for (int i = 0; i < 5; ++i) loader.RequestAsync(L"DUP", exe, L"", 64, false);
    ASSERT_EQ(notify.Collect(1, 20000), 1);
    // Waiting another 0.7 s shows that no second extraction followed.
    EXPECT_EQ(notify.Collect(2, 700), 1);
    // Once the pixels are in memory, a request queues nothing at all.
    loader.RequestAsync(L"dup", exe, L"", 64, false);
    // The stored pixels satisfy the request before it reaches the pending set.
    EXPECT_EQ(loader.PendingCount(), 0u);
    EXPECT_EQ(notify.Collect(2, 300), 1);
}

TEST_F(IconWorkers, StopDropsQueuedRequests) {
    // Queued before any worker exists: Stop drops them all and nothing is posted.
    {
        // Requests go into the queue directly under queueMutex, with their pending keys, while no
        // worker is running yet.
        std::lock_guard<std::mutex> lock(loader.queueMutex);
        for (int size = 32; size < 40; ++size) {
            IconRequest request;
            request.key = L"queued";
            request.path = exe;
            request.size = size;
            loader.queue.push_back(request);
            loader.pendingKeys.insert(IconLoader::MakeRequestKey(L"queued", size, false));
        }
    }
    // Stop clears both the queue and the pending keys.
    loader.Stop();
    EXPECT_EQ(loader.QueuedCount(), 0u);
    EXPECT_EQ(loader.PendingCount(), 0u);
    loader.StartWorkers();
    // Workers started after Stop find nothing to extract, so no message arrives.
    EXPECT_EQ(notify.Collect(1, 500), 0);
    loader.Stop();

    // With workers running, only requests already being extracted may finish.
    for (int size = 32; size <= 160; ++size) {
        // Sizes 32 to 160 give 129 requests, each with a fresh cache file, so each would need a
        // real extraction.
        FreshCacheFile(IconLoader::MakeRequestKey(L"many", size, false));
        loader.RequestAsync(L"many", exe, L"", size, false);
    }
    // Stop right after queueing drops the queued requests and joins the workers.
    loader.Stop();
    EXPECT_EQ(loader.QueuedCount(), 0u);
    EXPECT_EQ(loader.PendingCount(), 0u);
    EXPECT_EQ(loader.WorkerCount(), 0u);
    // A message stands for one stored icon or more, and none follows the join.
    const int posted = notify.Collect(200, 500);
    // 129 messages would mean every request finished, so fewer shows that queued ones were
    // dropped.
    EXPECT_LT(posted, 129) << "queued requests were dropped";
    {
        std::lock_guard<std::mutex> lock(loader.pixelMutex);
        // Each message covers at least one stored icon, so there are at least as many stored icons
        // as messages.
        EXPECT_GE(static_cast<int>(loader.pixels.size()), posted);
    }
    // A further 300 ms after the join brings no new message.
    EXPECT_EQ(notify.Collect(posted + 1, 300), posted);
}

// The dock lets idle workers go at its idle trim; the next icon brings them back.
TEST_F(IconWorkers, IdleWorkersEndAndTheNextRequestStartsThemAgain) {
    FreshCacheFile(IconLoader::MakeRequestKey(L"idle", 40, false));
    FreshCacheFile(IconLoader::MakeRequestKey(L"idle", 41, false));
    // Returns false when there are no workers to release.
    EXPECT_FALSE(loader.ReleaseIdleWorkers()) << "none running";
    loader.RequestAsync(L"idle", exe, L"", 40, false);
    ASSERT_EQ(notify.Collect(1, 20000), 1);
    // Returns true once the idle workers have been released, which leaves the count at 0.
    ASSERT_TRUE(WaitFor([&] { return loader.ReleaseIdleWorkers(); }, 20000));
    EXPECT_EQ(loader.WorkerCount(), 0u);
    // The fresh set's extraction stops at the recent list while this is held.
    std::unique_lock<std::mutex> held(loader.recentMutex);
    // The request starts a fresh set of workers; with recentMutex held, the extraction blocks at
    // the recent list.
    loader.RequestAsync(L"idle", exe, L"", 41, false);
    // An empty queue means a worker has taken the request and is now blocked.
    ASSERT_TRUE(WaitFor([&] { return loader.QueuedCount() == 0; }, 20000));
    // A worker in the middle of an extraction keeps ReleaseIdleWorkers from releasing.
    EXPECT_FALSE(loader.ReleaseIdleWorkers()) << "one is extracting";
    held.unlock();
    EXPECT_EQ(notify.Collect(2, 20000), 2) << "a fresh set extracts the next icon";
}

TEST_F(IconWorkers, IconsFinishedBeforeTheOwnerLooksShareOneMessage) {
    // Without an owner, nothing acknowledges the messages.
    notify.owner = nullptr;
    for (int size = 40; size <= 71; ++size) FreshCacheFile(IconLoader::MakeRequestKey(L"batch", size, false));
    // Sizes 40 to 70 give 31 requests; size 71 is held back until after the acknowledgement.
    for (int size = 40; size <= 70; ++size) loader.RequestAsync(L"batch", exe, L"", size, false);
    ASSERT_TRUE(WaitFor([&] { return loader.PendingCount() == 0; }, 60000));
    // All 31 icons finish unacknowledged and produce a single message.
    EXPECT_EQ(notify.Collect(2, 300), 1) << "31 icons";
    loader.TakeReadyNotice();
    // After TakeReadyNotice, the next finished icon posts again.
    loader.RequestAsync(L"batch", exe, L"", 71, false);
    EXPECT_EQ(notify.Collect(2, 20000), 2) << "the next icon after the owner looked";
}

TEST_F(IconWorkers, NoMessageBeforeTheTargetIsSet) {
    // A separate loader whose notify target is never set.
    IconLoader quiet;
    const std::wstring key = IconLoader::MakeRequestKey(L"quiet", 33, false);
    FreshCacheFile(key);
    quiet.RequestAsync(L"quiet", exe, L"", 33, false);
    // The cache file shows that the extraction finished.
    ASSERT_TRUE(WaitFor([&] { return IconLoader::HasCacheFile(key, exe); }, 20000));
    // Stop joins the worker, so no message can still be posted after the check.
    quiet.Stop();
    EXPECT_EQ(notify.Collect(1, 300), 0);
    std::lock_guard<std::mutex> lock(quiet.pixelMutex);
    // The pixels are stored even though no message was posted.
    EXPECT_EQ(quiet.pixels.count(key), 1u);
}

// The dock asks again after every icons-ready message until it gets a surface;
// an icon kept neither in memory nor on disk would be extracted forever.
TEST_F(IconWorkers, AFullStoreWithoutACacheFileStillKeepsTheIcon) {
    IconTestHost host;
    loader.host = &host;
    const std::wstring key = IconLoader::MakeRequestKey(L"Full\\Store", 48, false);
    const std::wstring file = FreshCacheFile(key);
    // A folder where the temporary file goes: no cache file can be written.
    std::error_code ec;
    // A folder at the .tmp path blocks the temporary file, so no cache file can be written.
    std::filesystem::create_directories(file + L".tmp", ec);
    ASSERT_FALSE(ec);
    IconBitmap small;
    small.width = small.height = 2;
    // Two by two pixels at four bytes each take 16 bytes.
    small.pixels.assign(16, 0xFF);
    // Fills the store to its limit before the icon is requested.
    for (size_t i = 0; i < IconLoader::kPixelStoreLimit; ++i) {
        loader.StoreExtracted(L"stored" + std::to_wstring(i), small);
    }
    IconSurfaceRef surface;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        // Loops the way the dock does: ask for a surface, request it while it is missing, then
        // pump for one more message for up to 20 ms.
        if (!surface) surface = loader.GetIconSurface(L"Full\\Store", exe, L"", 48, false);
        if (!surface) loader.RequestAsync(L"Full\\Store", exe, L"", 48, false);
        // Received() gives the running total, so this waits for one message beyond it.
        notify.Collect(notify.Received() + 1, 20);
    }
    RemoveDirectoryW((file + L".tmp").c_str());
    EXPECT_TRUE(surface != nullptr);
    // A single message means the icon was extracted once and then found in memory.
    EXPECT_EQ(notify.Received(), 1) << "one extraction of that icon";
    EXPECT_FALSE(FileExists(file));
    std::lock_guard<std::mutex> lock(loader.pixelMutex);
    // The store stays at its limit yet holds the new key, so an older entry gave way.
    EXPECT_EQ(loader.pixels.size(), IconLoader::kPixelStoreLimit);
    EXPECT_EQ(loader.pixels.count(key), 1u);
}

// A page's worth of icons stored into a full store keeps them all: the oldest go.
TEST(IconPixelStore, AFullStoreGivesUpItsOldestPixels) {
    IconLoader loader;
    IconBitmap small;
    small.width = small.height = 2;
    small.pixels.assign(16, 0xFF);
    // Stores 24 more entries than the store holds.
    const size_t n = IconLoader::kPixelStoreLimit + 24;
    for (size_t i = 0; i < n; ++i) loader.StoreExtracted(L"tile" + std::to_wstring(i), small);
    EXPECT_EQ(loader.pixels.size(), IconLoader::kPixelStoreLimit);
    // The last 24 entries remain, because the oldest ones went.
    for (size_t i = n - 24; i < n; ++i) EXPECT_EQ(loader.pixels.count(L"tile" + std::to_wstring(i)), 1u) << i;

    // Pixels the prewarm kept are among the oldest too: a page stored after them keeps all of its own.
    loader.ClearMemoryCaches();
    // KeepPixelsIfRoom fills the store to 10 below its limit.
    for (size_t i = 0; i + 10 < IconLoader::kPixelStoreLimit; ++i) {
        loader.KeepPixelsIfRoom(L"warm" + std::to_wstring(i), small);
    }
    // The 24 page stores exceed the room by 14, so 14 warm entries must go for every page entry to
    // stay.
    for (size_t i = 0; i < 24; ++i) loader.StoreExtracted(L"page" + std::to_wstring(i), small);
    for (size_t i = 0; i < 24; ++i) EXPECT_EQ(loader.pixels.count(L"page" + std::to_wstring(i)), 1u) << i;
}

TEST(IconExtraction, ConversionScalesToTheExtractionSize) {
    // CoUninitialize runs at the end only if this initialisation succeeded.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    ComPtr<IWICImagingFactory> factory;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_PPV_ARGS(&factory))));
    // A 100 by 50 opaque white image, with a stride of 400 bytes at 4 per pixel.
    std::vector<uint8_t> source(100 * 50 * 4, 0xFF);
    ComPtr<IWICBitmap> bitmap;
    ASSERT_TRUE(SUCCEEDED(factory->CreateBitmapFromMemory(100, 50, GUID_WICPixelFormat32bppBGRA,
                                                          400, static_cast<UINT>(source.size()),
                                                          source.data(), &bitmap)));
    IconBitmap out;
    // Mac style at 60 gives 38, the same as ExtractionPixelSize, and the output is square although
    // the source is 2:1.
    ASSERT_TRUE(ConvertToPbgraBitmap(factory.Get(), bitmap.Get(), 60, true, out));
    EXPECT_EQ(out.width, 38);
    EXPECT_EQ(out.height, 38) << "squared whatever the aspect ratio";
    EXPECT_EQ(out.pixels.size(), 38u * 38 * 4);
    ASSERT_TRUE(ConvertToPbgraBitmap(factory.Get(), bitmap.Get(), 60, false, out));
    EXPECT_EQ(out.width, 60);
    // A size of 200 clamps to 160.
    ASSERT_TRUE(ConvertToPbgraBitmap(factory.Get(), bitmap.Get(), 200, false, out));
    EXPECT_EQ(out.width, 160);
    // A null factory or a null source makes the conversion fail.
    EXPECT_FALSE(ConvertToPbgraBitmap(nullptr, bitmap.Get(), 60, false, out));
    EXPECT_FALSE(ConvertToPbgraBitmap(factory.Get(), nullptr, 60, false, out));
    EXPECT_FALSE(ExtractShellItemImage(nullptr, L"", L"C:\\x.exe", 48, false, out));

    // Whatever the shell gives for an executable, a blank image never counts.
    IconBitmap shell;
    // The shell may give no bitmap here, so the result is checked only when the call succeeds.
    if (GetShellItemBitmap(factory.Get(), BinDir() + L"\\vantreel.exe", 48, false, shell)) {
        EXPECT_TRUE(HasVisibleContent(shell));
    }
    IconBitmap fileIcon;
    ASSERT_TRUE(ExtractFileIcon(factory.Get(), BinDir() + L"\\vantreel.exe", fileIcon));
    EXPECT_TRUE(HasVisibleContent(fileIcon));
    // A shell: path has no file to extract from, so ExtractFileIcon fails.
    EXPECT_FALSE(ExtractFileIcon(factory.Get(), L"shell:AppsFolder\\x", fileIcon));
    // The factory is released before COM is uninitialised.
    factory.Reset();
    if (com) CoUninitialize();
}

TEST(IconExtraction, BlankImagesAndExtractableNames) {
    IconBitmap one;
    one.width = one.height = 1;
    one.pixels = {1, 2, 3, 255};
    // A 1 by 1 image counts as blank even when fully opaque.
    EXPECT_FALSE(HasVisibleContent(one));
    IconBitmap clear;
    clear.width = clear.height = 4;
    clear.pixels.assign(64, 0);
    EXPECT_FALSE(HasVisibleContent(clear));
    // Index 4 * 9 + 3 is the alpha byte of pixel 9, at row 2, column 1 of the 4 by 4 image; an
    // alpha of 1 there is enough.
    clear.pixels[4 * 9 + 3] = 1;
    EXPECT_TRUE(HasVisibleContent(clear));

    EXPECT_TRUE(IsExtractablePath(L"C:\\a.exe"));
    EXPECT_TRUE(IsExtractablePath(L"relative\\a.exe"));
    // A bare drive counts as extractable.
    EXPECT_TRUE(IsExtractablePath(L"c:"));
    // This application id form is rejected.
    EXPECT_FALSE(IsExtractablePath(L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App"));
    EXPECT_FALSE(IsExtractablePath(L"shell:AppsFolder\\x"));
    // The shell: prefix is rejected whatever its letter case.
    EXPECT_FALSE(IsExtractablePath(L"SHELL:x\\y"));
    EXPECT_FALSE(IsExtractablePath(L""));
}
