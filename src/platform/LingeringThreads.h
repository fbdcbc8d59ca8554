#pragma once
// Short jobs that come back again and again (the bar reads its status every
// few seconds), each run at once on a thread of its own as StartDetachedThread
// would, but a thread that finishes its job waits a while for the next before
// it ends. A steady cadence then pays for one thread's start and end in all,
// not one for every job (under Wine a millisecond of the caller's time, and
// more of the server's and of each library's thread start-up and end). A job
// given while every thread is busy gets a thread of its own, so a read that
// hangs never holds up the next.

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

class LingeringThreads {
public:
    explicit LingeringThreads(DWORD lingerMs);

    // Runs the job on a waiting thread, or a new one when none waits. Throws
    // std::system_error when a thread is needed and none can be made; the job
    // is then dropped without running.
    void Run(std::function<void()> job);

    // How many threads wait for a job.
    size_t Waiting() const;

private:
    struct Waiter;
    struct Shared;
    static void Serve(Shared& shared, std::function<void()> job);

    // Shared with the threads, which may outlive this object.
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform
