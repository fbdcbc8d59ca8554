#include "apps/LinkFileCheck.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "apps/LinkFileProperties.h"
#include "config/PathText.h"
#include "platform/FileStamp.h"
#include "platform/UniqueHandle.h"

namespace {

// Shortcuts are a few kilobytes; the shell reads no link this large whole.
constexpr uint64_t kMaxLinkBytes = 1 << 20;
// Past this many files the verdicts start over: a bound, not a working set.
constexpr size_t kMaxVerdicts = 4096;

struct Verdict {
    platform::FileStamp stamp;
    bool sound = false;
};

struct Verdicts {
    std::mutex mutex;
    std::unordered_map<std::wstring, Verdict> byPath;
};

// Never destroyed: icon workers may still ask while the process exits.
Verdicts& SharedVerdicts() {
    static Verdicts* verdicts = new Verdicts;
    return *verdicts;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// "C:name": relative to whatever folder the drive's current one is.
bool IsDriveRelative(const std::wstring& path) {
    return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':' && (path.size() == 2 || !IsSeparator(path[2]));
}

// The part of a drive ("C:\", "\\?\C:\") or network ("\\server") path after its
// root; nothing for the shell's own names, ids and relative names.
bool FileSystemRest(const std::wstring& path, std::wstring_view& rest) {
    std::wstring_view text = path;
    if (text.starts_with(L"\\\\?\\") || text.starts_with(L"\\\\.\\")) text.remove_prefix(4);
    if (text.size() >= 3 && IsDriveLetter(text[0]) && text[1] == L':' && IsSeparator(text[2])) {
        rest = text.substr(3);
        return true;
    }
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        rest = text;
        return true;
    }
    return false;
}

bool ReadAll(HANDLE file, std::string& bytes) {
    DWORD read = 0;
    const bool ok = ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return ok;
}

std::span<const uint8_t> BytesOf(const std::string& bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// A file named as a link, or whose first bytes are a link's whatever its name
// (the shell also reads links under the link class's id as their extension),
// must be a link whose sections fit; any other file is no link at all.
bool ReadSound(const std::wstring& path, uint64_t size, bool namedAsLink) {
    platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return !namedAsLink;
    if (!namedAsLink) {
        std::string head(kShellLinkHeadBytes, '\0');
        if (!ReadAll(file.get(), head) || !BeginsAsShellLink(BytesOf(head))) return true;
        SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    }
    if (size == 0 || size > kMaxLinkBytes) return false;
    std::string bytes(static_cast<size_t>(size), '\0');
    return ReadAll(file.get(), bytes) && LinkBytesAreSound(BytesOf(bytes));
}

}  // namespace

bool IsShortcutPath(const std::wstring& path) {
    return NormalizePathKey(ExtensionOf(FileNameAsOpened(path))) == L".lnk";
}

bool IsLinkFileSound(const std::wstring& path) {
    // Names the file system opens otherwise than they read are never handed on.
    if (IsDriveRelative(path)) return false;
    std::wstring_view rest;
    if (!FileSystemRest(path, rest)) return true;
    if (rest.find(L':') != std::wstring_view::npos) return false;
    // No file's name ends in a dot or a space: the file system drops them and opens another name.
    const std::wstring_view name = rest.substr(rest.find_last_of(L"\\/") + 1);
    if (name != L"." && name != L".." && (name.ends_with(L'.') || name.ends_with(L' '))) return false;
    const bool namedAsLink = IsShortcutPath(path);
    const std::optional<platform::FileStamp> stamp = platform::ReadFileStamp(path);
    // Nothing there for the shell to read.
    if (!stamp) return true;
    if (stamp->folder) return !namedAsLink;
    const std::wstring key = NormalizePathKey(path);
    Verdicts& verdicts = SharedVerdicts();
    {
        std::lock_guard<std::mutex> lock(verdicts.mutex);
        auto found = verdicts.byPath.find(key);
        if (found != verdicts.byPath.end() && found->second.stamp == *stamp) return found->second.sound;
    }
    const bool sound = ReadSound(path, stamp->size, namedAsLink);
    // A file that changed while it was read is judged again next time.
    if (platform::ReadFileStamp(path) != stamp) return sound;
    std::lock_guard<std::mutex> lock(verdicts.mutex);
    if (verdicts.byPath.size() >= kMaxVerdicts) verdicts.byPath.clear();
    verdicts.byPath[key] = Verdict{*stamp, sound};
    return sound;
}
