/*
 * Pure string helpers for Windows paths that treat both '\' and '/' as separators; only
 * ExpandKnownFolderPath calls the system, through GUID parsing and the shell's known-folder
 * lookup. Most helpers find the last separator first, then trim a drive prefix, a ':' stream
 * suffix or an extension from the name part. NormalizePathKey gives the single case-folded form
 * used to compare paths and application ids.
 */
#include "config/PathText.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include "platform/UniqueHandle.h"

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

// Length of a "\\\\server\\share" root, or 0 for other paths.
size_t UncRootLength(const std::wstring& path) {
    // Only a leading pair of separators starts a UNC root; a drive path or a single leading
    // separator gives 0.
    if (path.size() < 2 || !IsSeparator(path[0]) || !IsSeparator(path[1])) return 0;
    const size_t serverEnd = path.find_first_of(L"\\/", 2);
    if (serverEnd == std::wstring::npos) return path.size();
    const size_t shareEnd = path.find_first_of(L"\\/", serverEnd + 1);
    // With no separator after the share the whole text is root; "\\s\sh\f" returns 6, the place of
    // the separator before "f".
    return shareEnd == std::wstring::npos ? path.size() : shareEnd;
}

}  // namespace

std::wstring NormalizePathKey(std::wstring_view text) {
    std::wstring key(text);
    // Only ASCII letters are folded and no locale is consulted, so "C:/Ä" becomes "c:\Ä".
    for (wchar_t& c : key) {
        if (c == L'/')
            c = L'\\';
        else if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return key;
}

std::wstring FileNameOf(std::wstring_view path) {
    size_t cut = path.find_last_of(L"\\/");
    return std::wstring(cut == std::wstring_view::npos ? path : path.substr(cut + 1));
}

std::wstring_view PathStem(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    // Without any separator a drive prefix is not part of the name: "C:a.txt" gives "a".
    if (slash == std::wstring_view::npos && name.size() >= 2 && name[1] == L':') name.remove_prefix(2);
    if (name == L"." || name == L"..") return name;
    const size_t dot = name.find_last_of(L'.');
    // A dot at the start marks no extension: ".profile" stays whole, while "a.tar.gz" gives
    // "a.tar".
    return dot == std::wstring_view::npos || dot == 0 ? name : name.substr(0, dot);
}

std::wstring ExpandKnownFolderPath(const std::wstring& path) {
    // A braced GUID string is 38 characters, so shorter text cannot start with a known-folder id.
    if (path.size() < 38 || path[0] != L'{') return path;
    const size_t close = path.find(L'}');
    if (close == std::wstring::npos || close < 10) return path;

    const std::wstring idText = path.substr(0, close + 1);
    CLSID id{};
    // Text that does not parse as a GUID comes back unchanged.
    if (FAILED(CLSIDFromString(idText.c_str(), &id))) return path;

    platform::UniqueCoTaskMem<PWSTR> folder;
    // A failed lookup, as for an id naming no known folder, also leaves the path unchanged.
    if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, folder.put())) || !folder) return path;
    std::wstring joined = folder.get();

    size_t restStart = close + 1;
    while (restStart < path.size() && IsSeparator(path[restStart])) ++restStart;
    // Separators after the closing brace are skipped and exactly one is put back, so "{id}\\Docs"
    // and "{id}Docs" both give "<folder>\Docs"; with no rest the folder comes back alone.
    if (restStart < path.size()) {
        if (joined.empty() || !IsSeparator(joined.back())) joined += L'\\';
        joined.append(path, restStart, std::wstring::npos);
    }
    return joined;
}

std::wstring DisplayNameFromPath(const std::wstring& path) {
    // The root ("C:", "\\server\share") never belongs to the file name.
    size_t nameStart = 0;
    const size_t sep = LastSeparator(path);
    if (sep != std::wstring::npos) {
        nameStart = sep + 1;
    } else if (path.size() >= 2 && path[1] == L':') {
        nameStart = 2;
    }
    const size_t uncRoot = UncRootLength(path);
    // A last separator inside the UNC root means there is no file name: "\\srv\share" has
    // nameStart 6 against a root of 11, so the name is empty and the whole path is returned below.
    if (uncRoot > 0 && nameStart <= uncRoot) nameStart = path.size();
    std::wstring fileName = path.substr(nameStart);
    std::wstring name = fileName;
    const size_t stream = name.find(L':');
    // The stream part is cut before the extension: "a.txt:s" gives "a".
    if (stream != std::wstring::npos) name.resize(stream);
    const size_t dot = name.find_last_of(L'.');
    // dot > 0 keeps a leading-dot name such as ".env" whole.
    if (dot != std::wstring::npos && dot > 0) name.resize(dot);
    if (!name.empty()) return name;
    // An empty stem falls back to the file name, as for "a\:s", which gives ":s"; only when that
    // is empty too does the whole path come back.
    if (!fileName.empty()) return fileName;
    return path;
}

std::wstring FileNameAsOpened(std::wstring_view path) {
    const size_t slash = path.find_last_of(L"\\/");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    if (slash == std::wstring_view::npos && name.size() >= 2 && name[1] == L':') name.remove_prefix(2);
    // With no ':' find gives npos and substr keeps the whole name.
    name = name.substr(0, name.find(L':'));
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.remove_suffix(1);
    // Trailing dots and spaces go after the stream cut: "a.lnk. :x" gives "a.lnk".
    return std::wstring(name);
}

std::wstring ExtensionOf(const std::wstring& path) {
    const size_t dot = path.find_last_of(L'.');
    if (dot == std::wstring::npos) return {};
    const size_t sep = LastSeparator(path);
    // A dot before the last separator belongs to a folder: "v1.2\file" gives empty.
    if (sep != std::wstring::npos && sep > dot) return {};
    return path.substr(dot);
}

std::wstring ParentFolderOf(const std::wstring& path) {
    const size_t sep = LastSeparator(path);
    if (sep == std::wstring::npos) return {};
    // "C:\file" keeps the root's separator so the folder stays a folder.
    if (sep == 2 && path[1] == L':') return path.substr(0, 3);
    // Otherwise the separator itself is dropped: "C:\a\b" gives "C:\a", "\\srv\share\f" gives
    // "\\srv\share".
    return path.substr(0, sep);
}
