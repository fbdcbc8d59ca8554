#pragma once
// The ids of this process's threads, as they are at the call.

#include <windows.h>

#include <vector>

namespace platform {

// Sorted. Walks this process's own threads (ntdll's NtGetNextThread) where the
// system has that; elsewhere, or should the walk fail, reads them from a
// snapshot of every thread on the system, which costs a multiple of that.
std::vector<DWORD> ThreadIdsOfThisProcess();

}  // namespace platform
