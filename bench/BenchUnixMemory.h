#pragma once
// A Wine process's memory as the machine counts it: its Unix process found
// under /proc (the Z: drive) by a word of its command line, and the resident
// and private bytes of its smaps_rollup. Windows' own counters under Wine miss
// what the graphics driver maps, which is most of what a device costs.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "BenchProgramLog.h"

namespace bench {

struct UnixMemory {
    bool ok = false;
    double residentMb = 0;
    double privateMb = 0;  // Private_Clean + Private_Dirty
};

inline std::string ReadSmallFile(const std::wstring& path) {
    HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[8192];
    DWORD read = 0;
    while (text.size() < (1u << 20) && ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
        text.append(buffer, read);
    }
    CloseHandle(file);
    return text;
}

// The kB figure after `field` ("Rss:"), or -1.
inline double RollupKb(const std::string& rollup, const char* field) {
    const size_t at = rollup.find(std::string("\n") + field);
    if (at == std::string::npos) return -1;
    return std::strtod(rollup.c_str() + at + 1 + std::strlen(field), nullptr);
}

// `pid` is a Unix process id. Under Wine, Z:\proc\self is not this process:
// the server opens the files its clients name, so "self" is the server.
inline UnixMemory ReadUnixMemory(const std::wstring& pid) {
    UnixMemory memory;
    const std::string rollup = "\n" + ReadSmallFile(L"Z:\\proc\\" + pid + L"\\smaps_rollup");
    const double rss = RollupKb(rollup, "Rss:"), clean = RollupKb(rollup, "Private_Clean:"),
                 dirty = RollupKb(rollup, "Private_Dirty:");
    if (rss < 0 || clean < 0 || dirty < 0) return memory;
    memory.ok = true;
    memory.residentMb = rss / 1024.0;
    memory.privateMb = (clean + dirty) / 1024.0;
    return memory;
}

// The CPU time a Unix process has used, user and system, in seconds (its
// stat's utime and stime, in the kernel's 100 ticks a second); -1 when it
// cannot be read.
inline double UnixCpuSeconds(const std::wstring& pid) {
    const std::string stat = ReadSmallFile(L"Z:\\proc\\" + pid + L"\\stat");
    // After the command's name, which may hold spaces: the state letter,
    // then ppid (the 4th field) to stime (the 15th).
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 3 > stat.size()) return -1;
    const char* at = stat.c_str() + close + 3;
    char* end = nullptr;
    double fields[12] = {};
    for (double& field : fields) {
        field = std::strtod(at, &end);
        if (end == at) return -1;
        at = end;
    }
    return (fields[10] + fields[11]) / 100.0;
}

// The Wine server's Unix process id, which the server itself answers as
// "self" (see ReadUnixMemory); empty where there is none (not under Wine).
inline std::wstring WineServerPid() {
    const std::string stat = ReadSmallFile(L"Z:\\proc\\self\\stat");
    if (stat.find("(wineserver") == std::string::npos) return {};
    const std::string pid = stat.substr(0, stat.find(' '));
    return std::wstring(pid.begin(), pid.end());
}

// The Unix process whose command line holds `word` and not `unless`; empty
// when there is none. The word should be one no other process on the machine
// has (another Wine prefix's processes share the Windows paths).
inline std::wstring UnixPidWith(const std::string& word, const std::string& unless = "\x01") {
    WIN32_FIND_DATAW entry = {};
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &entry);
    if (search == INVALID_HANDLE_VALUE) return {};
    std::wstring found;
    do {
        const std::wstring name = entry.cFileName;
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) continue;
        std::string line = ReadSmallFile(L"Z:\\proc\\" + name + L"\\cmdline");
        for (char& c : line) {
            if (c == '\0') c = ' ';
        }
        if (line.find(word) != std::string::npos && line.find(unless) == std::string::npos) found = name;
    } while (found.empty() && FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

// The mappings of a Unix process holding the most private memory, largest
// first: "address range, private MB, what is mapped" per line.
struct Mapping {
    std::string range;
    std::string name;
    double privateMb = 0;
};

inline std::vector<Mapping> LargestMappings(const std::wstring& pid, size_t count) {
    const std::string text = ReadBytes(L"Z:\\proc\\" + pid + L"\\smaps");
    if (text.empty()) return {};
    std::vector<Mapping> all;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        const size_t dash = line.find('-');
        const size_t space = line.find(' ');
        if (dash != std::string::npos && space != std::string::npos && dash < space &&
            line.find_first_not_of("0123456789abcdef") == dash) {
            Mapping mapping;
            mapping.range = line.substr(0, space);
            const size_t path = line.find_first_of("/[", space);
            mapping.name = path == std::string::npos ? "[anonymous]" : line.substr(path);
            all.push_back(mapping);
        } else if (!all.empty() && (line.rfind("Private_Clean:", 0) == 0 || line.rfind("Private_Dirty:", 0) == 0)) {
            all.back().privateMb += std::strtod(line.c_str() + 14, nullptr) / 1024.0;
        }
    }
    std::sort(all.begin(), all.end(), [](const Mapping& a, const Mapping& b) { return a.privateMb > b.privateMb; });
    if (all.size() > count) all.resize(count);
    return all;
}

}  // namespace bench
