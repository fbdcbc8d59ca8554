#pragma once
// The ids of this process's threads, as they are at the call.

#include <windows.h>

#include <optional>
#include <vector>

namespace platform {

// Sorted. Walks this process's own threads (ntdll's NtGetNextThread) where the
// system has that; elsewhere, or should the walk fail, reads them from a
// snapshot of every thread on the system, which took Wine several times as long.
std::vector<DWORD> ThreadIdsOfThisProcess();

namespace detail {
// The two ways, each sorted: the walk gives nothing where it cannot be made to
// its end, the snapshot an empty list.
std::optional<std::vector<DWORD>> WalkedThreadIds();
std::vector<DWORD> SnapshotThreadIds();
}  // namespace detail

}  // namespace platform
