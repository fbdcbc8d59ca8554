#include "platform/LingeringThreads.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/DetachedThread.h"

namespace platform {

// A thread waiting for a job, which Run hands it in `job`.
struct LingeringThreads::Waiter {
    std::condition_variable handed;
    std::function<void()> job;
};

struct LingeringThreads::Shared {
    std::chrono::milliseconds linger;
    std::mutex mutex;
    // The last to wait gets the next job, so that threads a burst left beside
    // a steady cadence see no work and leave.
    std::vector<Waiter*> waiting;
};

LingeringThreads::LingeringThreads(DWORD lingerMs) : shared_(std::make_shared<Shared>()) {
    shared_->linger = std::chrono::milliseconds(lingerMs);
}

void LingeringThreads::Run(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        if (!shared_->waiting.empty()) {
            Waiter* waiter = shared_->waiting.back();
            shared_->waiting.pop_back();
            waiter->job = std::move(job);
            // Under the lock: once it is released the waiter may take the job,
            // run it, leave and take its condition with it.
            waiter->handed.notify_one();
            return;
        }
    }
    StartDetachedThread([shared = shared_, job = std::move(job)]() mutable { Serve(*shared, std::move(job)); });
}

size_t LingeringThreads::Waiting() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->waiting.size();
}

void LingeringThreads::Serve(Shared& shared, std::function<void()> job) {
    Waiter self;
    for (;;) {
        job();          // an exception ends the process, as on any detached thread
        job = nullptr;  // what the job holds goes now, not with the next
        // Each job starts as it would on a thread of its own.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
        std::unique_lock<std::mutex> lock(shared.mutex);
        shared.waiting.push_back(&self);
        if (!self.handed.wait_for(lock, shared.linger, [&] { return static_cast<bool>(self.job); })) {
            // Decided under the lock: from now on Run starts a thread instead.
            std::erase(shared.waiting, &self);
            return;
        }
        job = std::move(self.job);
        self.job = nullptr;
    }
}

}  // namespace platform
