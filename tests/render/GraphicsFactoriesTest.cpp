// The three shared factories: the real ones, and each failure logged with its
// result; the imaging factory asks for the newer class first.
#include <gtest/gtest.h>

#include <objbase.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "render/DeviceThreads.h"
#include "render/GraphicsDevice.h"
#include "support/TestSupport.h"

namespace {

// Each test starts COM, clears the log file and turns logging on, then reads that file back to
// check which failures were written.
class GraphicsFactories : public ::testing::Test {
protected:
    void SetUp() override {
        // An apartment is needed because the imaging factory is made from a COM class, picked by
        // its CLSID.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // Deleting the file first keeps an earlier test's lines out of what Log() reads.
        DeleteFileW(logPath_.c_str());
        InitializeLog(true);
    }
    void TearDown() override {
        InitializeLog(false);
        CoUninitialize();
    }
    std::string Log() const {
        auto bytes = testing_support::ReadFileBytes(logPath_);
        return std::string(bytes.begin(), bytes.end());
    }

    std::wstring logPath_ = testing_support::BinDir() + L"\\vantreel.log";
};

}  // namespace

// The first block makes the factories with the real calls. The later blocks each swap in one
// failing call and look for that call's HRESULT in the log.
TEST_F(GraphicsFactories, EachFailureIsLoggedWithItsResult) {
    GraphicsDevice real;
    ASSERT_TRUE(CreateGraphicsFactories(real));
    EXPECT_TRUE(real.d2dFactory && real.dwriteFactory && real.wicFactory);

    // Starting from the real calls means only the step swapped out can fail.
    GraphicsFactoryCalls calls = RealGraphicsFactoryCalls();
    calls.createD2D = [](ID2D1Factory1**) { return E_FAIL; };
    GraphicsDevice noD2D;
    EXPECT_FALSE(CreateGraphicsFactories(noD2D, calls));
    EXPECT_NE(Log().find("D2D1CreateFactory failed: 0x80004005"), std::string::npos) << Log();

    // The calls are reset so the D2D stub from above does not linger and only the DWrite step
    // fails.
    calls = RealGraphicsFactoryCalls();
    calls.createDWrite = [](IDWriteFactory**) { return E_OUTOFMEMORY; };
    GraphicsDevice noText;
    EXPECT_FALSE(CreateGraphicsFactories(noText, calls));
    EXPECT_NE(Log().find("DWriteCreateFactory failed: 0x8007000E"), std::string::npos) << Log();

    calls = RealGraphicsFactoryCalls();
    std::vector<CLSID> asked;
    // The stub records every class it is asked for and refuses all of them. That shows the order
    // of tries: the newer class, then the older one, with the last result logged.
    calls.createImaging = [&](REFCLSID classId, IWICImagingFactory**) {
        asked.push_back(classId);
        return REGDB_E_CLASSNOTREG;
    };
    GraphicsDevice noImaging;
    EXPECT_FALSE(CreateGraphicsFactories(noImaging, calls));
    EXPECT_NE(Log().find("WIC factory failed: 0x80040154"), std::string::npos) << Log();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(IsEqualCLSID(asked[0], CLSID_WICImagingFactory2));
    EXPECT_TRUE(IsEqualCLSID(asked[1], CLSID_WICImagingFactory));
}

TEST_F(GraphicsFactories, ASystemWithoutTheNewerImagingClassGetsTheOlderOne) {
    GraphicsFactoryCalls calls = RealGraphicsFactoryCalls();
    const auto realImaging = calls.createImaging;
    std::vector<CLSID> asked;
    // Only the newer class is refused. The older one is forwarded to the real call, so the
    // fallback has to succeed.
    calls.createImaging = [&](REFCLSID classId, IWICImagingFactory** factory) {
        asked.push_back(classId);
        if (IsEqualCLSID(classId, CLSID_WICImagingFactory2)) return REGDB_E_CLASSNOTREG;
        return realImaging(classId, factory);
    };
    GraphicsDevice graphics;
    EXPECT_TRUE(CreateGraphicsFactories(graphics, calls));
    EXPECT_TRUE(graphics.wicFactory);
    EXPECT_EQ(asked.size(), 2u);
    // A fallback that works logs no failure.
    EXPECT_EQ(Log().find("WIC factory failed"), std::string::npos);
}

// The process's end waits for the threads that came with a device: for those
// that end, and, once one has ended, not long for one that does not.
TEST_F(GraphicsFactories, TheEndWaitsForTheThreadsADeviceBroughtAndNoLonger) {
    {
        GraphicsDevice graphics;
        ASSERT_TRUE(CreateGraphicsFactories(graphics));
        ASSERT_TRUE(graphics.Create());
    }
    // Leaving the scope above releases the device. None of its threads may still be running after
    // the wait.
    EXPECT_EQ(render::WaitForDeviceThreadsToEnd(0, 10000, 100).running, 0u) << "a released device's threads ended";

    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> threads;
    // The making may first say it began (`begun`) and wait to be let go on (`goOn`).
    const auto startWaiting = [&](HANDLE until, HANDLE begun = nullptr, HANDLE goOn = nullptr) {
        HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        render::NoteThreadsStartedDuring([&] {
            // Signalling `begun` and waiting on `goOn` happen as one step. The main thread
            // therefore sees the making under way before its thread exists.
            if (begun) SignalObjectAndWait(begun, goOn, INFINITE, FALSE);
            // The handles are copied in because this lambda's `started` is closed once the making
            // returns.
            threads.emplace_back([started, until] {
                SetEvent(started);
                WaitForSingleObject(until, INFINITE);
            });
            // Waiting here keeps the thread's start inside the noted span.
            WaitForSingleObject(started, INFINITE);
        });
        CloseHandle(started);
    };
    startWaiting(release);
    // The thread waits on `release`, which is not set yet, so the short wait finds it still
    // running.
    const render::DeviceThreadsEnd none = render::WaitForDeviceThreadsToEnd(0, 50, 10);
    EXPECT_EQ(none.ended, 0u);
    EXPECT_EQ(none.running, 1u);

    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    startWaiting(never);
    startWaiting(release);
    SetEvent(release);
    const ULONGLONG begun = GetTickCount64();
    const render::DeviceThreadsEnd one = render::WaitForDeviceThreadsToEnd(0, 60000, 10);
    EXPECT_EQ(one.ended, 1u);
    EXPECT_EQ(one.running, 1u);
    // The wait has to return soon after the released threads end, not after its 60000 bound, even
    // though the thread on `never` keeps running.
    EXPECT_LT(GetTickCount64() - begun, 30000u) << "the thread that does not end was given the quiet time only";

    // A close during the start: the device is still being made when the end comes.
    HANDLE making = CreateEventW(nullptr, TRUE, FALSE, nullptr), made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE gone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread maker([&] {
        startWaiting(gone, making, made);
        SetEvent(gone);  // released once made, as by a start that gave up on it
    });
    WaitForSingleObject(making, INFINITE);
    // The maker is held between `making` and `made`, so the wait reports a making still in
    // progress.
    EXPECT_TRUE(render::WaitForDeviceThreadsToEnd(10, 60000, 10).stillMaking);
    SetEvent(made);
    EXPECT_EQ(render::WaitForDeviceThreadsToEnd(60000, 60000, 10).ended, 1u) << "the making's thread, once it ended";
    maker.join();
    // `never` is set so the last thread can be joined. Every thread is joined before the events it
    // waits on are closed.
    SetEvent(never);
    for (std::thread& thread : threads) thread.join();
    for (HANDLE event : {making, made, gone}) CloseHandle(event);
    CloseHandle(never);
    CloseHandle(release);
}
