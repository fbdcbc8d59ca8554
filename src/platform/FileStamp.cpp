/*
 * Reads a file's stamp in one attribute query, joining the 32-bit halves of the write time and of
 * the size into 64-bit values.
 */
#include "platform/FileStamp.h"

#include <windows.h>

namespace platform {

std::optional<FileStamp> ReadFileStamp(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    // A missing or unreadable path gives none.
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    return FileStamp{
        (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime,
        (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow,
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
}

}  // namespace platform
