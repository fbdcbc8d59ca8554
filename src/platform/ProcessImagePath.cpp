/*
 * Opens a process with limited query rights and reads its image path, telling access denial apart
 * from other failures.
 */
#include "platform/ProcessImagePath.h"

#include <iterator>

#include "platform/UniqueHandle.h"

namespace platform {

std::wstring ImagePathOfProcess(HANDLE process) {
    wchar_t path[520] = {};
    DWORD size = static_cast<DWORD>(std::size(path));
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) return {};
    // Size comes back as the characters written, without the terminator, so the string holds
    // exactly the path.
    return std::wstring(path, size);
}

ProcessPathRead ReadProcessImagePath(uint32_t pid) {
    ProcessPathRead read;
    const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) {
        // Read at once, before another call can overwrite it; a process that has gone away is not
        // counted as denied.
        read.denied = GetLastError() == ERROR_ACCESS_DENIED;
        return read;
    }
    read.path = ImagePathOfProcess(process.get());
    return read;
}

std::wstring ProcessImagePath(uint32_t pid) { return ReadProcessImagePath(pid).path; }

}  // namespace platform
