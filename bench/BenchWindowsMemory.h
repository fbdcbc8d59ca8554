#pragma once
// Who holds a Wine process's Windows-side memory: the anonymous private bytes
// of its Unix mappings laid onto the Windows allocations committed in them
// (VirtualQueryEx, from this process), each named where the process says
// whose it is: a heap of its PEB's list or a thread's stack. The rest of the
// anonymous memory is the Unix side's own (the driver's allocations, its
// threads' arenas), which Windows does not know of.

#include <windows.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "BenchProgramLog.h"

namespace bench {

struct WindowsOwner {
    uintptr_t base = 0;  // the allocation's base
    double committedMb = 0;
    double privateMb = 0;  // resident private bytes as the machine counts them
    std::string kind;      // "heap", "thread stack", "private", "mapped"
};

struct WindowsMemory {
    bool ok = false;
    double privateMb = 0;              // anonymous private in Windows allocations
    double unixSideMb = 0;             // anonymous private that Windows does not know of
    std::vector<WindowsOwner> owners;  // largest first
};

namespace detail {

struct UnixRange {
    uintptr_t start = 0, end = 0;
    double privateKb = 0;
    bool anonymous = false;
};

inline std::vector<UnixRange> ReadRanges(const std::wstring& pid) {
    const std::string text = ReadBytes(L"Z:\\proc\\" + pid + L"\\smaps");
    std::vector<UnixRange> ranges;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t dash = line.find('-');
        const size_t space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            UnixRange range;
            range.start = std::strtoull(line.c_str(), nullptr, 16);
            range.end = std::strtoull(line.c_str() + dash + 1, nullptr, 16);
            const size_t path = line.find_first_of("/[", space);
            range.anonymous = path == std::string::npos;
            ranges.push_back(range);
        } else if (!ranges.empty() && (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)) {
            ranges.back().privateKb += std::strtod(line.c_str() + 14, nullptr);
        }
    }
    return ranges;
}

// The allocation bases of the process's heaps (its PEB's list) and its
// threads' stacks (each TEB's DeallocationStack).
inline void NamedBases(HANDLE process, DWORD pid, std::map<uintptr_t, std::string>& names) {
    using QueryProcess = NTSTATUS(WINAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    using QueryThread = NTSTATUS(WINAPI*)(HANDLE, THREADINFOCLASS, PVOID, ULONG, PULONG);
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    auto queryProcess =
        reinterpret_cast<QueryProcess>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationProcess")));
    auto queryThread =
        reinterpret_cast<QueryThread>(reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationThread")));
    PROCESS_BASIC_INFORMATION basic = {};
    if (queryProcess && queryProcess(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) >= 0) {
        const auto peb = reinterpret_cast<uintptr_t>(basic.PebBaseAddress);
        ULONG count = 0;
        uintptr_t list = 0;
        // x64 PEB: NumberOfHeaps at 0xE8, ProcessHeaps at 0xF0.
        if (ReadProcessMemory(process, reinterpret_cast<void*>(peb + 0xE8), &count, sizeof(count), nullptr) &&
            ReadProcessMemory(process, reinterpret_cast<void*>(peb + 0xF0), &list, sizeof(list), nullptr)) {
            std::vector<uintptr_t> heaps(std::min<ULONG>(count, 256));
            if (!heaps.empty() && ReadProcessMemory(process, reinterpret_cast<void*>(list), heaps.data(),
                                                    heaps.size() * sizeof(uintptr_t), nullptr)) {
                for (uintptr_t heap : heaps) names[heap] = "heap";
            }
        }
    }
    struct ThreadBasic {
        NTSTATUS status;
        PVOID teb;
        CLIENT_ID client;
        ULONG_PTR affinity;
        LONG priority, basePriority;
    };
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE || !queryThread) return;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != pid) continue;
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID);
        if (!thread) continue;
        ThreadBasic info = {};
        uintptr_t stack = 0;
        // x64 TEB: DeallocationStack at 0x1478.
        if (queryThread(thread, static_cast<THREADINFOCLASS>(0), &info, sizeof(info), nullptr) >= 0 &&
            ReadProcessMemory(process, static_cast<char*>(info.teb) + 0x1478, &stack, sizeof(stack), nullptr) &&
            stack) {
            names[stack] = "thread stack";
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
}

}  // namespace detail

// `unixPid` is the Unix process of the Windows process `process` (`pid`).
inline WindowsMemory ReadWindowsMemory(HANDLE process, DWORD pid, const std::wstring& unixPid) {
    WindowsMemory memory;
    const std::vector<detail::UnixRange> ranges = detail::ReadRanges(unixPid);
    if (ranges.empty()) return memory;
    std::map<uintptr_t, std::string> names;
    detail::NamedBases(process, pid, names);
    std::map<uintptr_t, WindowsOwner> owners;
    for (const detail::UnixRange& range : ranges) {
        if (!range.anonymous || range.privateKb <= 0) continue;
        // The range's private bytes are shared out over the committed
        // Windows allocations in it, by their committed size; the part of
        // the range that Windows has not committed is the Unix side's.
        std::vector<std::pair<uintptr_t, double>> parts;
        double committed = 0;
        for (uintptr_t at = range.start; at < range.end;) {
            MEMORY_BASIC_INFORMATION info = {};
            if (!VirtualQueryEx(process, reinterpret_cast<void*>(at), &info, sizeof(info)) || info.RegionSize == 0)
                break;
            const uintptr_t regionEnd = reinterpret_cast<uintptr_t>(info.BaseAddress) + info.RegionSize;
            const double bytes = static_cast<double>(std::min(regionEnd, range.end) - at);
            if (info.State == MEM_COMMIT) {
                const auto base = reinterpret_cast<uintptr_t>(info.AllocationBase);
                parts.push_back({base, bytes});
                committed += bytes;
                WindowsOwner& owner = owners[base];
                owner.base = base;
                owner.committedMb += bytes / 1048576.0;
                auto named = names.find(base);
                owner.kind = named != names.end() ? named->second : info.Type == MEM_MAPPED ? "mapped" : "private";
            }
            at = regionEnd;
        }
        const double windowsShare = committed / static_cast<double>(range.end - range.start);
        memory.privateMb += range.privateKb / 1024.0 * windowsShare;
        memory.unixSideMb += range.privateKb / 1024.0 * (1 - windowsShare);
        for (const auto& [base, bytes] : parts) {
            owners[base].privateMb += range.privateKb / 1024.0 * windowsShare * bytes / committed;
        }
    }
    for (auto& [base, owner] : owners) memory.owners.push_back(owner);
    std::sort(memory.owners.begin(), memory.owners.end(),
              [](const WindowsOwner& a, const WindowsOwner& b) { return a.privateMb > b.privateMb; });
    memory.ok = true;
    return memory;
}

// The total, by kind, then the `count` largest allocations.
inline void PrintWindowsMemory(const WindowsMemory& memory, size_t count) {
    if (!memory.ok) {
        std::printf("      Windows side: not read\n");
        return;
    }
    std::map<std::string, std::pair<double, int>> kinds;
    for (const WindowsOwner& owner : memory.owners) {
        kinds[owner.kind].first += owner.privateMb;
        ++kinds[owner.kind].second;
    }
    std::vector<std::pair<std::string, std::pair<double, int>>> byKind(kinds.begin(), kinds.end());
    std::sort(byKind.begin(), byKind.end(),
              [](const auto& a, const auto& b) { return a.second.first > b.second.first; });
    std::printf("      anonymous private: the Unix side's %.1f MB; in Windows allocations %.1f MB:", memory.unixSideMb,
                memory.privateMb);
    for (const auto& [kind, sum] : byKind) std::printf(" %s %.1f MB (%d)", kind.c_str(), sum.first, sum.second);
    std::printf("\n");
    for (size_t i = 0; i < memory.owners.size() && i < count; ++i) {
        const WindowsOwner& owner = memory.owners[i];
        std::printf("      %7.1f MB  of %7.1f MB committed at %012llx  %s\n", owner.privateMb, owner.committedMb,
                    static_cast<unsigned long long>(owner.base), owner.kind.c_str());
    }
}

}  // namespace bench
