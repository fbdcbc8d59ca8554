#include "platform/LingeringThreads.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>

#include "platform/DetachedThread.h"
#include "platform/ExceptionGuard.h"

namespace platform {

struct LingeringThreads::Shared {
    std::chrono::milliseconds linger;
    std::mutex mutex;
    std::condition_variable given;
    std::list<std::function<void()>> jobs;  // given and not yet taken
    size_t threads = 0;                     // alive, running a job or waiting for one
    size_t running = 0;
};

LingeringThreads::LingeringThreads(DWORD lingerMs) : shared_(std::make_shared<Shared>()) {
    shared_->linger = std::chrono::milliseconds(lingerMs);
}

void LingeringThreads::Run(std::function<void()> job) {
    Shared& shared = *shared_;
    std::list<std::function<void()>>::iterator mine;
    bool start = false;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        mine = shared.jobs.insert(shared.jobs.end(), std::move(job));
        // Every job waiting needs a thread that is not busy with another.
        start = shared.jobs.size() > shared.threads - shared.running;
        if (start) ++shared.threads;
    }
    if (!start) {
        shared.given.notify_one();
        return;
    }
    try {
        StartDetachedThread([shared = shared_] { Serve(shared); });
    } catch (...) {
        std::lock_guard<std::mutex> lock(shared.mutex);
        --shared.threads;
        shared.jobs.erase(mine);
        throw;
    }
}

size_t LingeringThreads::Waiting() const {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->threads - shared_->running;
}

void LingeringThreads::Serve(const std::shared_ptr<Shared>& owner) {
    Shared& shared = *owner;
    std::unique_lock<std::mutex> lock(shared.mutex);
    for (;;) {
        if (!shared.given.wait_for(lock, shared.linger, [&] { return !shared.jobs.empty(); })) {
            // Decided under the lock: a job given from now on starts a thread.
            --shared.threads;
            return;
        }
        std::function<void()> job = std::move(shared.jobs.front());
        shared.jobs.pop_front();
        ++shared.running;
        lock.unlock();
        try {
            job();
        } catch (...) {
            LogCaughtException(L"LingeringThreads::Serve");
        }
        job = nullptr;  // what the job holds goes with it, not with the next
        lock.lock();
        --shared.running;
    }
}

}  // namespace platform
