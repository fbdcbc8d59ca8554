#pragma once
// The threads a graphics runtime starts for a device of its own. Released, a
// device lets them end in their own time; kept, they wait until the process
// ends and are cut down then. Either way, one that is still ending or is cut
// down while the process ends runs its per-thread clean-up beside the
// process's own, where a fault has no handler: a crash on the way out, with
// no record. So each device's making notes the threads that came with it, and
// the process's end releases the device and waits for those to be gone.

#include <windows.h>

#include <cstddef>
#include <functional>

namespace render {

// Runs `make` and notes every thread of this process that started while it ran
// (other than the calling one); the notes last until the process ends.
void NoteThreadsStartedDuring(const std::function<void()>& make);

struct DeviceThreadsEnd {
    size_t ended = 0;
    size_t running = 0;
    bool stillMaking = false;  // a device was still being made when the wait for it ran out
};

// Once every device is released: first waits up to `makingMs` for a device
// still being made (a start that gave up on it may end meanwhile; cut down
// half-way through its making, the runtime's threads are in no state to end),
// then for the noted threads to end, up to `timeoutMs` in all. A device's
// threads end together once it goes, while a thread that only happened to
// start beside its making (the system's own, for another purpose) may run on
// for good: once one has ended, the others are given `quietMs` more each, not
// the whole time.
DeviceThreadsEnd WaitForDeviceThreadsToEnd(DWORD makingMs, DWORD timeoutMs, DWORD quietMs);

}  // namespace render
