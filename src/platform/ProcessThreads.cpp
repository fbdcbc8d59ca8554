/*
 * Lists this process's thread ids in ascending order. It first walks its own threads with
 * NtGetNextThread, resolved once from ntdll. When that entry point is missing, the walk fails, or
 * the calling thread is absent, it falls back to a system-wide Toolhelp snapshot filtered to this
 * process. That snapshot gives an empty list when it cannot be taken.
 */
#include "platform/ProcessThreads.h"

#include <tlhelp32.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/UniqueHandle.h"

namespace platform {
namespace {

// NtGetNextThread(process, after this thread or null for the first, access,
// handle attributes, flags, next thread): a handle to each thread in turn.
using GetNextThreadCall = LONG(NTAPI*)(HANDLE, HANDLE, ACCESS_MASK, ULONG, ULONG, HANDLE*);
constexpr LONG kNoMoreEntries = static_cast<LONG>(0x8000001A);

GetNextThreadCall GetNextThread() {
    // Resolved once through the function-local static; null when ntdll does not export the call.
    static const GetNextThreadCall call = [] {
        HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll ? reinterpret_cast<GetNextThreadCall>(
                           reinterpret_cast<void*>(GetProcAddress(ntdll, "NtGetNextThread")))
                     : nullptr;
    }();
    return call;
}

}  // namespace

namespace detail {

std::optional<std::vector<DWORD>> WalkedThreadIds() {
    const GetNextThreadCall next = GetNextThread();
    if (!next) return std::nullopt;
    std::vector<DWORD> ids;
    // Holds the previous thread's handle. Each step passes it as the thread to continue after,
    // then reset closes it, so one handle at most stays open.
    UniqueHandle current;
    for (;;) {
        HANDLE following = nullptr;
        const LONG status =
            next(GetCurrentProcess(), current.get(), THREAD_QUERY_LIMITED_INFORMATION, 0, 0, &following);
        if (status == kNoMoreEntries) break;
        // Any other failing status abandons the walk entirely, so the snapshot is used rather than
        // a partial list.
        if (status < 0) return std::nullopt;
        current.reset(following);
        const DWORD id = GetThreadId(current.get());
        // Zero means the id could not be read from the handle, so the walk is not trusted.
        if (id == 0) return std::nullopt;
        ids.push_back(id);
    }
    // The calling thread is always among them: a walk without it went wrong.
    if (std::find(ids.begin(), ids.end(), GetCurrentThreadId()) == ids.end()) return std::nullopt;
    // Both sources sort, so callers get the same order whichever one answered.
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<DWORD> SnapshotThreadIds() {
    std::vector<DWORD> ids;
    const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot) return ids;
    const DWORD process = GetCurrentProcessId();
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    // The snapshot covers every process on the system, hence the owner filter.
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID == process) ids.push_back(entry.th32ThreadID);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace detail

std::vector<DWORD> ThreadIdsOfThisProcess() {
    if (std::optional<std::vector<DWORD>> walked = detail::WalkedThreadIds()) return std::move(*walked);
    return detail::SnapshotThreadIds();
}

}  // namespace platform
