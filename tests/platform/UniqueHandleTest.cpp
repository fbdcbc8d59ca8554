#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/DetachedThread.h"
#include "platform/JoinableThread.h"
#include "platform/LingeringThreads.h"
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

// A waiting thread is reused, a hanging job holds up no other, idle threads leave.
TEST(LingeringThreads, JobsRunAtOnceOnAWaitingOrANewThread) {
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto last = std::make_shared<std::atomic<DWORD>>(0);
    platform::LingeringThreads threads(400);
    auto runAndWait = [&] {
        const int before = ran->load();
        threads.Run([ran, last] {
            last->store(GetCurrentThreadId());
            ++*ran;
        });
        for (int i = 0; i < 500 && ran->load() == before; ++i) Sleep(10);
        return last->load();
    };
    const DWORD first = runAndWait();
    for (int i = 0; i < 500 && threads.Waiting() == 0; ++i) Sleep(1);
    EXPECT_EQ(runAndWait(), first) << "a thread was made though one waited";
    // A job that lowered its thread's priority leaves it to itself.
    threads.Run([] { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL); });
    for (int i = 0; i < 500 && threads.Waiting() == 0; ++i) Sleep(1);
    auto priority = std::make_shared<std::atomic<int>>(THREAD_PRIORITY_ERROR_RETURN);
    threads.Run([priority] { priority->store(GetThreadPriority(GetCurrentThread())); });
    for (int i = 0; i < 500 && priority->load() == THREAD_PRIORITY_ERROR_RETURN; ++i) Sleep(10);
    EXPECT_EQ(priority->load(), THREAD_PRIORITY_NORMAL);
    auto release = std::make_shared<platform::UniqueHandle>(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    threads.Run([release] { WaitForSingleObject(release->get(), INFINITE); });
    runAndWait();
    EXPECT_EQ(ran->load(), 3) << "a hanging job held up the next";
    SetEvent(release->get());
    // Two threads wait now: a steady cadence keeps one, the other leaves.
    for (int i = 0; i < 30; ++i) {
        runAndWait();
        Sleep(30);
    }
    EXPECT_LE(threads.Waiting(), 1u) << "a thread the hanging job left stays beside a steady cadence";
    for (int i = 0; i < 500 && threads.Waiting() != 0; ++i) Sleep(10);
    EXPECT_EQ(threads.Waiting(), 0u) << "threads stayed without work";
}
