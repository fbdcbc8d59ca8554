#include "render/GraphicsDeviceStart.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/DetachedThread.h"
#include "platform/ExceptionGuard.h"

GraphicsDeviceStart::GraphicsDeviceStart(GraphicsDevice& graphics) : graphics_(graphics) {
    // The worker signals its own copy of the event: it may outlive this object.
    HANDLE done = nullptr;
    workerDone_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!workerDone_ || !DuplicateHandle(GetCurrentProcess(), workerDone_.get(), GetCurrentProcess(), &done, 0, FALSE,
                                         DUPLICATE_SAME_ACCESS)) {
        return;  // Wait creates the device itself
    }
    try {
        std::promise<Made> promise;
        worker_ = promise.get_future();
        platform::StartDetachedThread([create = graphics.createD3DDevice, done = platform::UniqueHandle(done),
                                       promise = std::move(promise)]() mutable {
            Made made;
            try {
                made.created = CreateD3DDeviceAndContext(create, made.device, made.context);
            } catch (...) {
                platform::LogCaughtException(L"GraphicsDeviceStart::GraphicsDeviceStart");
                made = {};
            }
            promise.set_value(std::move(made));
            SetEvent(done.get());
        });
    } catch (const std::system_error&) {
        worker_ = {};  // Wait creates the device itself
    }
}

bool GraphicsDeviceStart::Wait() { return Wait(~0ull) == Outcome::Created; }

GraphicsDeviceStart::Outcome GraphicsDeviceStart::Wait(ULONGLONG deadline, const std::function<void()>& onMessages) {
    if (finished_) return outcome_;
    if (!worker_.valid()) {
        Made made;
        made.created = CreateD3DDeviceAndContext(graphics_.createD3DDevice, made.device, made.context);
        return Finish(std::move(made)) ? Outcome::Created : Outcome::Failed;
    }
    const HANDLE done = workerDone_.get();
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return Outcome::GaveUp;
        const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, INFINITE - 1));
        const DWORD woke = MsgWaitForMultipleObjects(1, &done, FALSE, wait, QS_SENDMESSAGE | QS_POSTMESSAGE);
        if (woke == WAIT_OBJECT_0) break;
        if (woke != WAIT_OBJECT_0 + 1) continue;  // the deadline is checked above
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);  // answers what was sent
        if (onMessages) onMessages();
        // What was posted and left in the queue is no longer new: the next
        // wait wakes for the next message, not for these again.
        GetQueueStatus(QS_SENDMESSAGE | QS_POSTMESSAGE);
    }
    try {
        return Finish(worker_.get()) ? Outcome::Created : Outcome::Failed;
    } catch (...) {  // a device that throws is no device
        platform::LogCaughtException(L"GraphicsDeviceStart::Wait");
    }
    return Finish({}) ? Outcome::Created : Outcome::Failed;
}

bool GraphicsDeviceStart::Finish(Made made) {
    finished_ = true;
    graphics_.d2dDevice.Reset();
    graphics_.context = std::move(made.context);
    graphics_.device = std::move(made.device);
    bool created = false;
    try {
        created = made.created && graphics_.device && graphics_.CreateD2D();
    } catch (...) {
        platform::LogCaughtException(L"GraphicsDeviceStart::Wait");
    }
    outcome_ = created ? Outcome::Created : Outcome::Failed;
    return created;
}
