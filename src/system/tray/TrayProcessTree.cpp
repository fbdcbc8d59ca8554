/*
 * Reads every process once into a snapshot of id, parent id, image path and creation time, then
 * answers from that vector alone: which processes belong with a set of targets, which copies of an
 * application's main executable are tied to its own, and how deep a process sits. A parent link
 * counts only when both creation times are known and the parent's is the earlier, so an id the
 * system gave again to a newer process never joins an older tree. IsProcessRunning asks the system
 * directly.
 */
#include "system/tray/TrayProcessTree.h"

#include <windows.h>
#include <tlhelp32.h>

#include <unordered_map>

#include "config/PathText.h"
#include "platform/ProcessImagePath.h"
#include "platform/UniqueHandle.h"
#include "system/tray/TrayProcesses.h"

namespace {

constexpr int kMaxAncestorLevels = 8;
constexpr int kMaxDepthSteps = 12;

const ProcessTreeEntry* FindEntry(const std::vector<ProcessTreeEntry>& snapshot, uint32_t pid) {
    for (const ProcessTreeEntry& entry : snapshot) {
        if (entry.pid == pid) return &entry;
    }
    return nullptr;
}

bool CreatedBefore(const ProcessTreeEntry& parent, const ProcessTreeEntry& child) {
    return parent.creationTime != 0 && child.creationTime != 0 && parent.creationTime < child.creationTime;
}

// The key up to and including its last backslash, so a key ending in \bin\app.exe gives one ending
// in \bin\; a key with no backslash gives empty, which ends the ancestor walk at once.
std::wstring FolderKeyOf(const std::wstring& imagePath) {
    std::wstring key = NormalizePathKey(imagePath);
    size_t cut = key.find_last_of(L'\\');
    return cut == std::wstring::npos ? std::wstring() : key.substr(0, cut + 1);
}

}  // namespace

// The two FILETIME halves joined into one 64-bit count of 100 ns ticks; 0 for a null handle or a
// failed query, which CreatedBefore treats as unknown.
uint64_t ProcessCreationTime(void* process) {
    FILETIME created, exited, kernel, user;
    if (!process || !GetProcessTimes(static_cast<HANDLE>(process), &created, &exited, &kernel, &user)) return 0;
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

std::vector<ProcessTreeEntry> SnapshotProcessTree() {
    std::vector<ProcessTreeEntry> entries;
    const platform::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return entries;
    PROCESSENTRY32W pe = {};
    pe.dwSize = sizeof(pe);
    for (BOOL ok = Process32FirstW(snapshot.get(), &pe); ok; ok = Process32NextW(snapshot.get(), &pe)) {
        if (pe.th32ProcessID <= 4) continue;
        ProcessTreeEntry entry;
        entry.pid = pe.th32ProcessID;
        entry.parentPid = pe.th32ParentProcessID;
        // A process that cannot be opened stays listed with an empty path and time 0, so it is
        // still found by id but never counts as a parent or a child.
        if (const platform::UniqueHandle process{
                OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pe.th32ProcessID)}) {
            entry.imagePath = platform::ImagePathOfProcess(process.get());
            entry.creationTime = ProcessCreationTime(process.get());
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::unordered_set<uint32_t> ExpandProcessTree(const std::unordered_set<uint32_t>& targets,
                                               const std::vector<ProcessTreeEntry>& snapshot) {
    std::unordered_set<uint32_t> set = targets;
    // Adds children of the set until a whole round adds none, so descendants at any depth join;
    // each round scans the whole snapshot.
    for (bool added = true; added;) {
        added = false;
        for (const ProcessTreeEntry& entry : snapshot) {
            if (set.count(entry.pid) || !set.count(entry.parentPid)) continue;
            const ProcessTreeEntry* parent = FindEntry(snapshot, entry.parentPid);
            if (!parent || !CreatedBefore(*parent, entry)) continue;
            set.insert(entry.pid);
            added = true;
        }
    }

    // Then each original target with a known path walks up while the parent is not a shell
    // process, is older than its child, and lies in the target's folder or below it; descendants
    // added above start no walk of their own.
    for (const ProcessTreeEntry& target : snapshot) {
        if (!targets.count(target.pid) || target.imagePath.empty()) continue;
        std::wstring ownFolder = FolderKeyOf(target.imagePath);
        const ProcessTreeEntry* child = &target;
        for (int level = 0; level < kMaxAncestorLevels; ++level) {
            uint32_t parentPid = child->parentPid;
            if (parentPid <= 4) break;
            const ProcessTreeEntry* parent = FindEntry(snapshot, parentPid);
            if (!parent || parent->imagePath.empty()) break;
            std::wstring parentKey = NormalizePathKey(parent->imagePath);
            if (IsShellProcess(parentKey) || !CreatedBefore(*parent, *child)) break;
            // A prefix test: with the folder ending in \bin\, a parent at \bin\tools\x.exe passes,
            // while one at \app.exe above it stops the walk.
            if (ownFolder.empty() || parentKey.compare(0, ownFolder.size(), ownFolder) != 0) break;
            set.insert(parentPid);
            child = parent;
        }
    }
    return set;
}

std::unordered_set<uint32_t> TrayAppProcesses(const std::vector<ProcessTreeEntry>& snapshot,
                                              const std::wstring& exePath, const std::wstring& resolved) {
    std::unordered_set<uint32_t> own;
    std::vector<const ProcessTreeEntry*> main;
    const std::wstring ownKey = NormalizePathKey(exePath), mainKey = NormalizePathKey(resolved);
    if (ownKey.empty()) return own;
    for (const ProcessTreeEntry& entry : snapshot) {
        if (entry.imagePath.empty()) continue;
        const std::wstring key = NormalizePathKey(entry.imagePath);
        if (key == ownKey) {
            own.insert(entry.pid);
        } else if (key == mainKey) {
            main.push_back(&entry);
        }
    }
    std::unordered_set<uint32_t> result = own;
    // A process of the main executable joins only if its parent is an older own process, or an own
    // process is its younger child; other copies of that executable stay out.
    for (const ProcessTreeEntry* candidate : main) {
        const ProcessTreeEntry* parent = FindEntry(snapshot, candidate->parentPid);
        bool related = parent && own.count(parent->pid) && CreatedBefore(*parent, *candidate);
        for (const ProcessTreeEntry& child : snapshot) {
            related = related ||
                      (own.count(child.pid) && child.parentPid == candidate->pid && CreatedBefore(*candidate, child));
        }
        if (related) result.insert(candidate->pid);
    }
    return result;
}

// Orders deeper processes first, depth being the count of parent steps; the returned function
// refers to the snapshot, which must outlive it.
std::function<bool(uint32_t, uint32_t)> CompareProcessDepth(const std::vector<ProcessTreeEntry>& snapshot) {
    auto depth = [&snapshot](uint32_t pid) {
        int steps = 0;
        while (steps < kMaxDepthSteps) {
            const ProcessTreeEntry* entry = FindEntry(snapshot, pid);
            if (!entry || entry->parentPid < 5 || entry->parentPid == pid) break;
            ++steps;
            pid = entry->parentPid;
        }
        return steps;
    };
    return [depth](uint32_t a, uint32_t b) { return depth(b) < depth(a); };
}

bool IsProcessRunning(uint32_t pid) {
    const platform::UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    // A process that refuses to be opened counts as running; any other open failure counts as
    // gone, and an opened process runs while its handle is not yet signalled.
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    return WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}
