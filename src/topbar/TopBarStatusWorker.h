#pragma once
// The worker that collects the bar's full status off the UI thread, at most
// one at a time, and the hand-over of its result. The worker shares only
// `slot` and `busyFlag` (shared pointers, so a worker that outlives the bar
// still writes into live objects).

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "system/StatusSnapshot.h"

class TopBarStatusWorker {
public:
    using Collect = std::function<vantreel::SystemStatusSnapshot(
        bool full, const vantreel::SystemStatusSnapshot* previous, HWND inputTarget)>;
    // Runs the body on another thread at once; throws std::system_error when
    // no thread can be made.
    using Starter = std::function<void(std::function<void()> body)>;

    // The newest full status not yet taken.
    struct Slot {
        std::mutex mutex;
        std::shared_ptr<vantreel::SystemStatusSnapshot> result;
    };

    // Starts a collection unless one runs (the request is then dropped); the
    // worker posts `readyMessage` to `announceTo` once its result waits.
    void Start(const Starter& start, const Collect& collect, HWND announceTo, UINT readyMessage, HWND foregroundWindow,
               const vantreel::SystemStatusSnapshot& previous);
    // The waiting result, or null.
    std::shared_ptr<vantreel::SystemStatusSnapshot> Take();
    bool Busy() const { return busyFlag->load(); }

    std::shared_ptr<Slot> slot = std::make_shared<Slot>();
    std::shared_ptr<std::atomic<bool>> busyFlag = std::make_shared<std::atomic<bool>>(false);
};
