/*
 * Reads a shortcut's target, arguments, working directory and application user model id through
 * the shell link object, but only after the file passes the link check and its bytes, read once,
 * are checked too. Those same bytes are loaded into the link through a memory stream, and the id
 * falls back to the file's property-store block when the link's store gives none.
 * ReadStoredLinkTarget returns just the raw target, for following chains.
 */
#include "apps/Shortcut.h"

#include <windows.h>
#include <objbase.h>
#include <propidl.h>
#include <propsys.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <shlwapi.h>
#include <wrl/client.h>

#include <span>
#include <string>

#include "apps/LinkFileCheck.h"
#include "apps/LinkFileProperties.h"
#include "apps/LinkText.h"
#include "config/PathText.h"
#include "platform/ShellPropertyKeys.h"
#include "platform/UniqueHandle.h"

using Microsoft::WRL::ComPtr;

namespace {

std::wstring AppUserModelIdFromStore(IShellLinkW* link) {
    ComPtr<IPropertyStore> store;
    if (FAILED(link->QueryInterface(IID_PPV_ARGS(&store)))) return {};
    PROPVARIANT value;
    PropVariantInit(&value);
    std::wstring id;
    // Only a string value is taken; any other type leaves the id empty.
    if (SUCCEEDED(store->GetValue(kPKEY_AppUserModel_ID, &value)) && value.vt == VT_LPWSTR && value.pwszVal) {
        id = value.pwszVal;
    }
    // PropVariantClear frees the string the store allocated; id already holds its own copy.
    PropVariantClear(&value);
    return id;
}

// The whole file, up to 1 MiB (shortcuts are a few kilobytes).
bool ReadLinkBytes(const std::wstring& path, std::string& bytes) {
    const platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    constexpr LONGLONG kMaxBytes = 1 << 20;
    LARGE_INTEGER size = {};
    // An empty file or one over 1 MiB is not read.
    bool ok = GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 && size.QuadPart <= kMaxBytes;
    if (ok) {
        bytes.assign(static_cast<size_t>(size.QuadPart), '\0');
        DWORD read = 0;
        // A short read fails, so a truncated file never reaches the parser.
        ok = ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) &&
             read == bytes.size();
    }
    return ok;
}

// The link loaded from bytes already read, so the id's own block comes from
// the same read.
bool LoadFromBytes(IShellLinkW* link, const std::string& bytes) {
    ComPtr<IPersistStream> persist;
    if (FAILED(link->QueryInterface(IID_PPV_ARGS(&persist)))) return false;
    ComPtr<IStream> stream;
    // SHCreateMemStream returns a stream over its own copy of the bytes, or null on failure;
    // Attach takes that reference without adding another.
    stream.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    return stream && SUCCEEDED(persist->Load(stream.Get()));
}

// A shortcut loaded for reading, or nothing: a file that cannot be read, or
// whose sections claim more than it holds, is never handed to the shell (it
// would commit what they claim before finding out).
struct LoadedLink {
    ComPtr<IShellLinkW> link;
    std::string bytes;
};

std::optional<LoadedLink> LoadSoundLink(const std::wstring& path) {
    LoadedLink loaded;
    // Path check, read, then byte check on the very bytes the link will load, so what is judged is
    // what is parsed.
    if (!IsLinkFileSound(path) || !ReadLinkBytes(path, loaded.bytes) ||
        !LinkBytesAreSound(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(loaded.bytes.data()), loaded.bytes.size())) ||
        FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&loaded.link)))) {
        return std::nullopt;
    }
    if (LoadFromBytes(loaded.link.Get(), loaded.bytes)) return loaded;
    ComPtr<IPersistFile> file;
    // When the stream load fails the link is loaded from the path instead.
    if (SUCCEEDED(loaded.link.As(&file)) && SUCCEEDED(file->Load(path.c_str(), STGM_READ))) return loaded;
    return std::nullopt;
}

bool ReadRawTarget(IShellLinkW* link, std::wstring& target) {
    return ReadWholeLinkText(
        MAX_PATH, [&](wchar_t* buffer, int capacity) { return link->GetPath(buffer, capacity, nullptr, SLGP_RAWPATH); },
        target);
}

}  // namespace

std::optional<ShortcutInfo> ResolveShortcut(const std::wstring& path) {
    if (path.empty()) return std::nullopt;
    ShortcutInfo info;
    // The display name comes from the path whatever the file holds.
    info.displayName = DisplayNameFromPath(path);

    if (IsShortcutPath(path)) {
        if (std::optional<LoadedLink> loaded = LoadSoundLink(path)) {
            IShellLinkW* link = loaded->link.Get();
            std::wstring target;
            // Arguments and working directory are read only when a target was, so a link without
            // one keeps them empty.
            if (ReadRawTarget(link, target) && !target.empty()) {
                info.targetPath = std::move(target);
                ReadWholeLinkText(
                    512, [&](wchar_t* buffer, int capacity) { return link->GetArguments(buffer, capacity); },
                    info.arguments);
                ReadWholeLinkText(
                    MAX_PATH,
                    [&](wchar_t* buffer, int capacity) { return link->GetWorkingDirectory(buffer, capacity); },
                    info.workingDirectory);
            }
            std::wstring id = AppUserModelIdFromStore(link);
            // Some shells keep no property store for links; the file's own
            // property-store block still names the id of pinned packaged apps.
            if (id.empty()) {
                id = AppUserModelIdFromLinkBytes(std::span<const uint8_t>(
                    reinterpret_cast<const uint8_t*>(loaded->bytes.data()), loaded->bytes.size()));
            }
            info.appUserModelId = NormalizePathKey(id);
        }
    }
    // A path that is no shortcut, or a link without a readable target, stands as its own target
    // and its id.
    if (info.targetPath.empty()) info.targetPath = path;
    if (info.appUserModelId.empty()) info.appUserModelId = NormalizePathKey(info.targetPath);
    return info;
}

StoredLinkTarget ReadStoredLinkTarget(const std::wstring& path) {
    // Checked apart from LoadSoundLink so a refused file reads as Malformed; any later failure to
    // load or to read a target reads as NoTarget.
    if (!IsLinkFileSound(path)) return {StoredLinkKind::Malformed, {}};
    std::optional<LoadedLink> loaded = LoadSoundLink(path);
    std::wstring target;
    if (!loaded || !ReadRawTarget(loaded->link.Get(), target) || target.empty()) return {StoredLinkKind::NoTarget, {}};
    return {StoredLinkKind::Target, std::move(target)};
}
