#pragma once
// The full image path of a process, as QueryFullProcessImageNameW gives it.

#include <windows.h>

#include <cstdint>
#include <string>

namespace platform {

// Of a process opened with at least PROCESS_QUERY_LIMITED_INFORMATION; empty
// when it cannot be read.
std::wstring ImagePathOfProcess(HANDLE process);

// What opening a process for its image path gave: the path, or none; denied
// says the system refused the process to us, which it does for its whole life.
struct ProcessPathRead {
    std::wstring path;
    bool denied = false;
};
ProcessPathRead ReadProcessImagePath(uint32_t pid);

// Empty when the process cannot be opened or read.
std::wstring ProcessImagePath(uint32_t pid);

}  // namespace platform
