/*
 * Runs one full status collection on a thread from the Starter and hands its snapshot to the UI
 * thread through the shared slot. Start claims `busyFlag` atomically and copies everything the
 * worker needs into a context that the thread body shares. CollectOnWorker collects, stores the
 * result under the slot's mutex, clears the flag and then posts the ready message. Take, on the UI
 * thread, empties the slot under the same mutex.
 */
#include "topbar/TopBarStatusWorker.h"

#include <objbase.h>

#include "platform/ExceptionGuard.h"

namespace {

struct WorkerContext {
    std::shared_ptr<TopBarStatusWorker::Slot> slot;
    std::shared_ptr<std::atomic<bool>> busyFlag;
    HWND window = nullptr;
    UINT readyMessage = 0;
    HWND foregroundWindow = nullptr;
    vantreel::SystemStatusSnapshot previous;
    TopBarStatusWorker::Collect collect;
};

void CollectOnWorker(WorkerContext& context) {
    // CoUninitialize runs at the end only when this call succeeded, so a failure here still lets
    // the collection run.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    vantreel::SystemStatusSnapshot result;
    try {
        result = context.collect(true, &context.previous, context.foregroundWindow);
    } catch (...) {
        platform::LogCaughtException(L"TopBarWindow::StatusWorker");
        // A throwing collection still yields a result, the previous snapshot, so the flag below is
        // cleared and the message still goes out.
        result = context.previous;
    }
    {
        std::lock_guard<std::mutex> lock(context.slot->mutex);
        // A result not yet taken is replaced, so only the newest one waits.
        context.slot->result = std::make_shared<vantreel::SystemStatusSnapshot>(std::move(result));
    }
    // Cleared after the result is in the slot and before the post, so the UI thread handling the
    // message can already start the next collection.
    context.busyFlag->store(false);
    if (context.window) PostMessageW(context.window, context.readyMessage, 0, 0);
    if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace

void TopBarStatusWorker::Start(const Starter& start, const Collect& collect, HWND announceTo, UINT readyMessage,
                               HWND foregroundWindow, const vantreel::SystemStatusSnapshot& previous) {
    if (busyFlag->exchange(true)) return;  // one worker at a time; this request is dropped
    auto context = std::make_shared<WorkerContext>();
    context->slot = slot;
    context->busyFlag = busyFlag;
    context->window = announceTo;
    context->readyMessage = readyMessage;
    context->foregroundWindow = foregroundWindow;
    context->previous = previous;
    context->collect = collect;
    try {
        // The lambda holds the context by shared pointer, so the context lives as long as the
        // thread body, whoever returns first.
        start([context] { CollectOnWorker(*context); });
    } catch (...) {
        // No worker runs to clear the flag: clear it here, or no status
        // worker would ever start again.
        busyFlag->store(false);
        throw;
    }
}

std::shared_ptr<vantreel::SystemStatusSnapshot> TopBarStatusWorker::Take() {
    std::lock_guard<std::mutex> lock(slot->mutex);
    std::shared_ptr<vantreel::SystemStatusSnapshot> taken = std::move(slot->result);
    slot->result.reset();
    return taken;
}
