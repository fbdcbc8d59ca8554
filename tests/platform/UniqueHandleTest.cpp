#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/DetachedThread.h"
#include "platform/JoinableThread.h"
#include "platform/ProcessThreads.h"
#include "platform/UniqueHandle.h"

namespace {

int g_closes = 0;
struct CountingCloser {
    bool operator()(HANDLE) const { return ++g_closes > 0; }
};
using CountedHandle = platform::BasicUniqueHandle<CountingCloser>;

}  // namespace

TEST(UniqueHandle, ClosesOnceHoweverItMovesAndNeverWhatIsEmpty) {
    g_closes = 0;
    {
        CountedHandle first(reinterpret_cast<HANDLE>(8));
        CountedHandle second(std::move(first));
        CountedHandle third(INVALID_HANDLE_VALUE);
        third = std::move(second);
        EXPECT_FALSE(first);
        EXPECT_FALSE(second);
        EXPECT_EQ(g_closes, 0);
    }
    EXPECT_EQ(g_closes, 1);
}

TEST(JoinableThread, AnOwnerThatGoesOrTakesAnotherThreadWaitsForItsOwn) {
    std::atomic<int> finished{0};
    {
        auto work = [&] {
            Sleep(50);
            ++finished;
        };
        platform::JoinableThread worker = platform::StartJoinableThread(work);
        worker = platform::StartJoinableThread(work);
        EXPECT_GE(finished.load(), 1);
    }
    EXPECT_EQ(finished.load(), 2);
}

// A thread ending as the process ends is cut down half-way through its own end:
// once the end has come, a worker that finishes its work is held in a wait
// instead. (This process counts as ending from here on.)
TEST(DetachedThread, AWorkerFinishingAfterTheProcessEndIsHeld) {
    const platform::UniqueHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const platform::UniqueHandle go(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE later = nullptr;
    platform::StartDetachedThread([&later, &started, &go] {
        later = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
        SetEvent(started.get());
        WaitForSingleObject(go.get(), INFINITE);
    });
    WaitForSingleObject(started.get(), INFINITE);
    platform::EndDetachedThreads();
    SetEvent(go.get());
    for (int i = 0; i < 500 && platform::HeldDetachedThreads() == 0; ++i) Sleep(10);
    EXPECT_EQ(platform::HeldDetachedThreads(), 1u);
    EXPECT_EQ(WaitForSingleObject(later, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "a worker ended after the end";
    CloseHandle(later);
}

// The walk the device's making relies on lists what a snapshot of every
// thread on the system finds of this process; another test's thread that ends
// between the two may make one pass differ, a broken walk every pass.
TEST(ProcessThreads, TheWalkFindsWhatTheSnapshotFinds) {
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> waiting;
    for (int i = 0; i < 3; ++i) waiting.emplace_back([release] { WaitForSingleObject(release, INFINITE); });
    std::optional<std::vector<DWORD>> walked;
    std::vector<DWORD> snapshot;
    for (int pass = 0; pass < 5 && !(walked && *walked == snapshot); ++pass) {
        walked = platform::detail::WalkedThreadIds();
        snapshot = platform::detail::SnapshotThreadIds();
    }
    ASSERT_TRUE(walked) << "the walk, not the snapshot";
    EXPECT_EQ(*walked, snapshot);
    EXPECT_GE(walked->size(), 4u);
    SetEvent(release);
    for (std::thread& thread : waiting) thread.join();
    CloseHandle(release);
}
