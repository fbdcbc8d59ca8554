#pragma once
// The process list of the tray passes. One system call lists every process with
// its id, creation time and image name; only a process not seen before is opened
// for its full image path. Each path is kept by process id together with the
// creation time and image name it was read for, so an id the system gives to a
// new process is read again and never stands for the old program, and a process
// that left is forgotten at the next list. One thread at a time.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ProcessImagePath.h"
#include "system/tray/TrayProcesses.h"

struct ListedProcess {
    uint32_t pid = 0;
    int64_t createTime = 0;  // 100 ns ticks, as the system reports it
    std::wstring imageName;  // file name only
};

struct ProcessListCalls {
    std::function<bool(std::vector<ListedProcess>&)> list;             // false: no list
    std::function<platform::ProcessPathRead(uint32_t pid)> imagePath;  // opens the process
    uint32_t selfPid = 0;
};

// NtQuerySystemInformation(SystemProcessInformation), ReadProcessImagePath and
// this process's id.
ProcessListCalls SystemProcessListCalls();

class TrayProcessCache {
public:
    explicit TrayProcessCache(ProcessListCalls calls = SystemProcessListCalls());

    // Every process but this one and the shell's, keyed by normalised image
    // path; empty when the list cannot be read.
    RunningExeMap Snapshot();

    // The full image path of a process of the last snapshot, without asking the
    // system again; any other id is opened as ProcessImagePath does.
    std::wstring ImagePath(uint32_t pid);

private:
    struct Known {
        int64_t createTime = 0;
        std::wstring imageName;
        std::wstring path;  // empty when denied
        std::wstring key;   // normalised path
        bool shell = false;
    };

    ProcessListCalls calls_;
    std::unordered_map<uint32_t, Known> known_;
    std::vector<ListedProcess> listed_;
};

// One snapshot from a cache made for it and dropped: opens every process, so a
// pass that comes back keeps a TrayProcessCache instead.
RunningExeMap SnapshotProcesses();
