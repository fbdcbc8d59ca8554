#pragma once
// A thread that nobody joins, made detached from the start, in place of
// `std::thread(...).detach()`. With this toolchain's thread library a thread
// that ends before its creator detaches it has its bookkeeping handed to the
// next new thread while the ending one still cleans up through it: under load,
// short workers detached after the fact made joins fail ("No such process"),
// mutexes fail inside a promise's set_value and new threads start on a null
// routine. A thread created detached frees its own bookkeeping as it ends.

#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include <windows.h>

namespace platform {

namespace detail {

// Starts `routine(argument)` on a new detached thread; throws std::system_error
// when no thread can be made.
void StartDetachedRoutine(void* (*routine)(void*), void* argument);

// The thread's work is done: it ends, told to the end of the process, or is
// held there once the process ends (EndDetachedThreads).
void FinishDetachedRoutine();

template <typename Body>
void* RunDetachedBody(void* argument) {
    {
        std::unique_ptr<Body> body(static_cast<Body*>(argument));
        try {
            (*body)();
        } catch (...) {
            std::terminate();  // as for a std::thread; the debug log names the exception
        }
    }
    FinishDetachedRoutine();
    return nullptr;
}

}  // namespace detail

// Closes and removes the handles of threads that have ended.
void DropEndedThreads(std::vector<HANDLE>& threads);

// The end of the process, once its last detached thread is started. A thread
// that ends while the process ends is cut down half-way through its own end
// (its runtime's and the system's clean-up), where nothing can handle a fault:
// this waits (a few seconds at most) for every detached thread that has done
// its work to have ended, and from now on holds each one that finishes its
// work in a wait, so that it ends with the process like any waiting thread.
// Returns how many were waited for.
size_t EndDetachedThreads();
// How many finished their work after EndDetachedThreads and are held.
size_t HeldDetachedThreads();

// Runs `body` (any callable, move-only ones too) on a new detached thread.
// Throws std::system_error, as std::thread does, when no thread can be made;
// the body is then dropped without running.
template <typename F>
void StartDetachedThread(F&& body) {
    using Body = std::decay_t<F>;
    auto owned = std::make_unique<Body>(std::forward<F>(body));
    detail::StartDetachedRoutine(&detail::RunDetachedBody<Body>, owned.get());
    owned.release();  // the thread owns its body now
}

}  // namespace platform
