/*
 * Keeps one process-wide list of thread handles plus a count of makings still under way. The
 * handles are collected by comparing this process's thread ids before and after each device
 * making. NoteThreadsStartedDuring adds to the list under an SRW lock and wakes waiters when a
 * making ends. WaitForDeviceThreadsToEnd first waits on that wake-up for makings to finish, then
 * takes the whole list and waits for the handles to signal, closing each one. The list is swapped
 * out, so a later wait sees only threads noted after that.
 */
#include "render/DeviceThreads.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "platform/DetachedThread.h"
#include "platform/ProcessThreads.h"

namespace render {
namespace {

// Never destroyed: a device may be made again on any thread until the end.
struct NotedThreads {
    SRWLOCK lock = SRWLOCK_INIT;
    std::vector<HANDLE> threads;  // open, so an id cannot be taken by a later thread
    size_t making = 0;            // makings under way
    CONDITION_VARIABLE madeOne = CONDITION_VARIABLE_INIT;
};

NotedThreads& TheNotedThreads() {
    static NotedThreads* const noted = new NotedThreads();
    return *noted;
}

}  // namespace

void NoteThreadsStartedDuring(const std::function<void()>& make) {
    NotedThreads& noted = TheNotedThreads();
    AcquireSRWLockExclusive(&noted.lock);
    // Counted before the first snapshot, so a concurrent wait never sees zero makings while this
    // one may still add threads.
    ++noted.making;
    ReleaseSRWLockExclusive(&noted.lock);
    // Told once its threads are noted, also when the making throws.
    struct MakingEnd {
        NotedThreads& noted;
        ~MakingEnd() {
            AcquireSRWLockExclusive(&noted.lock);
            --noted.making;
            ReleaseSRWLockExclusive(&noted.lock);
            WakeAllConditionVariable(&noted.madeOne);
        }
    } const makingEnd{noted};
    const std::vector<DWORD> before = platform::ThreadIdsOfThisProcess();
    make();
    const std::vector<DWORD> after = platform::ThreadIdsOfThisProcess();
    std::vector<DWORD> started;
    // set_difference requires both id lists to be sorted the same way; ids present only in the
    // second snapshot are the started ones.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(started));
    AcquireSRWLockExclusive(&noted.lock);
    platform::DropEndedThreads(noted.threads);
    ReleaseSRWLockExclusive(&noted.lock);
    for (const DWORD id : started) {
        if (id == GetCurrentThreadId()) continue;
        // SYNCHRONIZE is the only access WaitForMultipleObjects needs.
        const HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, id);
        if (!thread) continue;  // already gone
        AcquireSRWLockExclusive(&noted.lock);
        try {
            noted.threads.push_back(thread);
        } catch (const std::bad_alloc&) {
            CloseHandle(thread);  // not waited for: it only risks what every thread did before
        }
        ReleaseSRWLockExclusive(&noted.lock);
    }
}

DeviceThreadsEnd WaitForDeviceThreadsToEnd(DWORD makingMs, DWORD timeoutMs, DWORD quietMs) {
    NotedThreads& noted = TheNotedThreads();
    std::vector<HANDLE> threads;
    DeviceThreadsEnd end;
    const ULONGLONG madeBy = GetTickCount64() + makingMs;
    AcquireSRWLockExclusive(&noted.lock);
    // Waits on the condition variable in slices bounded by what is left of makingMs. Each wake
    // re-checks the count, and the lock is held again on return.
    for (ULONGLONG now = GetTickCount64(); noted.making > 0 && now < madeBy; now = GetTickCount64()) {
        SleepConditionVariableSRW(&noted.madeOne, &noted.lock, static_cast<DWORD>(madeBy - now), 0);
    }
    end.stillMaking = noted.making > 0;
    // Takes the list out under the lock so the waits below run without it. Threads noted after
    // this point are not waited for here.
    threads.swap(noted.threads);
    ReleaseSRWLockExclusive(&noted.lock);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!threads.empty()) {
        const ULONGLONG now = GetTickCount64();
        DWORD wait = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
        // After the first thread ends, each further wait is capped at quietMs. With timeoutMs 2000
        // and quietMs 100, 100 ms of silence after one end stops the wait even when 1900 ms
        // remain.
        if (end.ended > 0) wait = std::min(wait, quietMs);
        // WaitForMultipleObjects takes at most MAXIMUM_WAIT_OBJECTS handles, so only the first 64
        // are watched until some of them end and are erased.
        const DWORD count = static_cast<DWORD>(std::min<size_t>(threads.size(), MAXIMUM_WAIT_OBJECTS));
        const DWORD woke = WaitForMultipleObjects(count, threads.data(), FALSE, wait);
        // WAIT_TIMEOUT and WAIT_FAILED both lie above the signalled range and end the loop. The
        // handles still held are counted as running.
        if (woke >= WAIT_OBJECT_0 + count) break;  // timed out (or cannot wait)
        CloseHandle(threads[woke - WAIT_OBJECT_0]);
        threads.erase(threads.begin() + (woke - WAIT_OBJECT_0));
        ++end.ended;
    }
    end.running = threads.size();
    for (const HANDLE thread : threads) CloseHandle(thread);
    return end;
}

}  // namespace render
