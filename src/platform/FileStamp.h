#pragma once
// A file as far as what was made from it goes: its last write time, its size
// and whether it is a folder. Kept beside what was made, a stamp that no
// longer matches says to make it again.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct FileStamp {
    uint64_t written = 0;  // FILETIME of the last write
    uint64_t size = 0;
    bool folder = false;
    bool operator==(const FileStamp&) const = default;
};

// None when the file cannot be asked: nothing then says it stayed the same.
std::optional<FileStamp> ReadFileStamp(const std::wstring& path);

}  // namespace platform
