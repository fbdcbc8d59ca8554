/*
 * Starts detached pthreads and keeps the end-of-process bookkeeping. Each detached body ends in
 * FinishDetachedRoutine. While the process runs, it stores a synchronize handle to its own thread
 * in a lock-guarded list. EndDetachedThreads sets the ending flag, takes that list and waits on it
 * under one shared deadline. From then on, each thread that finishes its work is counted and
 * parked for good.
 */
#include "platform/DetachedThread.h"

#include <windows.h>
#include <pthread.h>

#include <algorithm>
#include <new>
#include <system_error>
#include <vector>

#include "platform/ExceptionGuard.h"

namespace platform {
namespace {

// One budget for all listed threads together, not for each thread.
constexpr DWORD kEndingWaitMs = 3000;

// Never destroyed: detached threads reach it until the process is gone.
struct Ends {
    SRWLOCK lock = SRWLOCK_INIT;
    bool processEnding = false;
    // Threads parked forever after the process began ending.
    size_t held = 0;
    std::vector<HANDLE> ending;  // threads past their work, until seen ended
};

Ends& TheEnds() {
    static Ends* const ends = new Ends();
    return *ends;
}

}  // namespace

namespace detail {

void StartDetachedRoutine(void* (*routine)(void*), void* argument) {
    pthread_attr_t attributes;
    // Each step runs only if the one before succeeded, the attributes are destroyed whether or not
    // creation worked, and any non-zero pthread error becomes a std::system_error.
    int error = pthread_attr_init(&attributes);
    if (error == 0) {
        error = pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        pthread_t thread;
        if (error == 0) error = pthread_create(&thread, &attributes, routine, argument);
        pthread_attr_destroy(&attributes);
    }
    if (error != 0) throw std::system_error(error, std::generic_category(), "StartDetachedThread");
}

void FinishDetachedRoutine() {
    Ends& ends = TheEnds();
    // Null when OpenThread fails; such a thread is then never recorded.
    HANDLE self = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
    AcquireSRWLockExclusive(&ends.lock);
    // Decided under the same lock that EndDetachedThreads holds to set the flag and take the list,
    // so each thread lands in exactly one of the two: the list that is waited on, or the hold.
    const bool hold = ends.processEnding;
    if (hold) {
        ++ends.held;
    } else if (self) {
        // Pruning ended handles at each finish keeps the list from growing with every thread that
        // has come and gone.
        DropEndedThreads(ends.ending);
        try {
            ends.ending.push_back(self);
            // The list owns the handle now, so it is not closed below.
            self = nullptr;
        } catch (const std::bad_alloc&) {
            // Not waited for at the end, this thread only risks what every
            // thread did before; the log says so.
            LogCaughtException(L"FinishDetachedRoutine");
        }
    }
    ReleaseSRWLockExclusive(&ends.lock);
    // Reached for held threads and after a failed push.
    if (self) CloseHandle(self);
    while (hold) Sleep(INFINITE);
}

}  // namespace detail

void DropEndedThreads(std::vector<HANDLE>& threads) {
    std::erase_if(threads, [](HANDLE thread) {
        // A zero wait polls: a signalled handle means the thread has ended.
        if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) return false;
        CloseHandle(thread);
        return true;
    });
}

size_t EndDetachedThreads() {
    Ends& ends = TheEnds();
    std::vector<HANDLE> ending;
    AcquireSRWLockExclusive(&ends.lock);
    ends.processEnding = true;
    ending.swap(ends.ending);
    ReleaseSRWLockExclusive(&ends.lock);
    // The deadline is set once. If the first thread takes 2000 ms, the rest share the remaining
    // 1000; past it, each gets a zero wait but its handle is still closed.
    const ULONGLONG deadline = GetTickCount64() + kEndingWaitMs;
    size_t waited = 0;
    for (HANDLE thread : ending) {
        const ULONGLONG now = GetTickCount64();
        // Only threads still running when reached count as waited for.
        if (WaitForSingleObject(thread, 0) != WAIT_OBJECT_0) ++waited;
        WaitForSingleObject(thread, now < deadline ? static_cast<DWORD>(deadline - now) : 0);
        CloseHandle(thread);
    }
    return waited;
}

size_t HeldDetachedThreads() {
    Ends& ends = TheEnds();
    AcquireSRWLockShared(&ends.lock);
    const size_t held = ends.held;
    ReleaseSRWLockShared(&ends.lock);
    return held;
}

}  // namespace platform
