#include "system/tray/TrayProcessCache.h"

#include <winternl.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "config/PathText.h"

namespace {

constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
constexpr size_t kFirstListBytes = 64 * 1024;

// Every process the system lists, in its order. The buffer is kept from call
// to call and grows when the list no longer fits.
bool ListProcesses(std::vector<unsigned char>& buffer, std::vector<ListedProcess>& processes) {
    if (buffer.empty()) buffer.resize(kFirstListBytes);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status = NtQuerySystemInformation(SystemProcessInformation, buffer.data(),
                                                         static_cast<ULONG>(buffer.size()), &needed);
        if (status == kInfoLengthMismatch) {
            // Processes start meanwhile: some room beyond what was asked for.
            buffer.resize(std::max<size_t>(buffer.size() * 2, needed + kFirstListBytes));
            continue;
        }
        if (status < 0) return false;
        processes.clear();
        for (size_t offset = 0; offset + sizeof(SYSTEM_PROCESS_INFORMATION) <= buffer.size();) {
            const auto* entry = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(buffer.data() + offset);
            ListedProcess process;
            process.pid = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(entry->UniqueProcessId));
            process.createTime = entry->CreateTime.QuadPart;
            if (entry->ImageName.Buffer)
                process.imageName.assign(entry->ImageName.Buffer, entry->ImageName.Length / sizeof(wchar_t));
            processes.push_back(std::move(process));
            if (entry->NextEntryOffset == 0) break;
            offset += entry->NextEntryOffset;
        }
        return true;
    }
    return false;
}

}  // namespace

ProcessListCalls SystemProcessListCalls() {
    ProcessListCalls calls;
    auto buffer = std::make_shared<std::vector<unsigned char>>();
    calls.list = [buffer](std::vector<ListedProcess>& processes) { return ListProcesses(*buffer, processes); };
    calls.imagePath = platform::ReadProcessImagePath;
    calls.selfPid = GetCurrentProcessId();
    return calls;
}

TrayProcessCache::TrayProcessCache(ProcessListCalls calls) : calls_(std::move(calls)) {}

RunningExeMap TrayProcessCache::Snapshot() {
    RunningExeMap map;
    if (!calls_.list(listed_)) {
        // Without a list nothing kept is known to be the same process still.
        known_.clear();
        return map;
    }
    // Rebuilt from the list, so an id that is no longer listed is forgotten.
    std::unordered_map<uint32_t, Known> kept;
    kept.reserve(listed_.size());
    for (const ListedProcess& process : listed_) {
        if (process.pid <= 4 || process.pid == calls_.selfPid) continue;
        auto previous = known_.find(process.pid);
        Known entry;
        if (previous != known_.end() && previous->second.createTime == process.createTime &&
            previous->second.imageName == process.imageName) {
            entry = std::move(previous->second);
        } else {
            platform::ProcessPathRead read = calls_.imagePath(process.pid);
            // A process that could not be read for another reason is asked again next time.
            if (read.path.empty() && !read.denied) continue;
            entry.createTime = process.createTime;
            entry.imageName = process.imageName;
            entry.path = std::move(read.path);
            entry.key = NormalizePathKey(entry.path);
            entry.shell = IsShellProcess(entry.key);
        }
        const Known& stored = kept.emplace(process.pid, std::move(entry)).first->second;
        if (stored.path.empty() || stored.shell) continue;
        RunningExe& exe = map[stored.key];
        exe.pids.push_back(process.pid);
        if (exe.imagePath.empty()) exe.imagePath = stored.path;
    }
    known_ = std::move(kept);
    return map;
}

std::wstring TrayProcessCache::ImagePath(uint32_t pid) {
    auto known = known_.find(pid);
    if (known != known_.end()) return known->second.path;
    return calls_.imagePath(pid).path;
}

RunningExeMap SnapshotProcesses() { return TrayProcessCache().Snapshot(); }
