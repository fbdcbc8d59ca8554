#include "system/tray/TrayFileIcon.h"

#include <shellapi.h>
#include <wrl/client.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "config/PathText.h"
#include "platform/FileStamp.h"
#include "system/tray/TrayIconPixels.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr UINT kMaxSourceEdge = 128;
constexpr size_t kIconsKept = 64;

struct IconOfFile {
    std::wstring key;  // normalised path
    int edge = 0;
    platform::FileStamp stamp;
    std::vector<uint8_t> pixels;
    uint64_t lastUse = 0;
};

// The icons made lately; created once and never destroyed, as the other
// process-wide tables.
struct MadeIcons {
    std::mutex mutex;
    std::vector<IconOfFile> icons;
    uint64_t uses = 0;
};

MadeIcons& Made() {
    static auto* made = new MadeIcons;
    return *made;
}

// The kept icon of the file at this edge while the file is unchanged.
std::optional<std::vector<uint8_t>> FindMadeIcon(const std::wstring& key, int edge, const platform::FileStamp& stamp) {
    MadeIcons& made = Made();
    std::lock_guard<std::mutex> lock(made.mutex);
    for (IconOfFile& icon : made.icons) {
        if (icon.key != key || icon.edge != edge || !(icon.stamp == stamp)) continue;
        icon.lastUse = ++made.uses;
        return icon.pixels;
    }
    return std::nullopt;
}

// Takes the place of the file's older icon at this edge, or else of the one
// used longest ago once the table is full.
void KeepMadeIcon(IconOfFile fresh) {
    MadeIcons& made = Made();
    std::lock_guard<std::mutex> lock(made.mutex);
    auto place = std::find_if(made.icons.begin(), made.icons.end(),
                              [&](const IconOfFile& icon) { return icon.key == fresh.key && icon.edge == fresh.edge; });
    if (place == made.icons.end() && made.icons.size() >= kIconsKept) {
        place = std::min_element(made.icons.begin(), made.icons.end(),
                                 [](const IconOfFile& a, const IconOfFile& b) { return a.lastUse < b.lastUse; });
    }
    if (place == made.icons.end()) place = made.icons.emplace(made.icons.end());
    fresh.lastUse = ++made.uses;
    *place = std::move(fresh);
}

// PrivateExtractIconsW answers 0xFFFFFFFF rather than 0 for files without
// icons on some systems; any count other than one real icon means none.
HICON ExtractIconAt(const std::wstring& path, int size) {
    HICON icon = nullptr;
    UINT id = 0;
    UINT count = PrivateExtractIconsW(path.c_str(), 0, size, size, &icon, &id, 1, 0);
    if (count == 0 || count == 0xFFFFFFFFu || icon == nullptr) {
        if (icon) DestroyIcon(icon);
        return nullptr;
    }
    return icon;
}

HICON TypeIcon(const std::wstring& path) {
    SHFILEINFOW info = {};
    if (!SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof(info), SHGFI_ICON | SHGFI_USEFILEATTRIBUTES))
        return nullptr;
    return info.hIcon;
}

std::vector<uint8_t> IconPixels(HICON icon, IWICImagingFactory* factory, int edge) {
    ComPtr<IWICBitmap> bitmap;
    if (FAILED(factory->CreateBitmapFromHICON(icon, &bitmap))) return {};
    UINT width = 0, height = 0;
    if (FAILED(bitmap->GetSize(&width, &height)) || width == 0 || height == 0) return {};

    ComPtr<IWICBitmapSource> source = bitmap;
    if (std::max(width, height) > kMaxSourceEdge) {
        ComPtr<IWICBitmapScaler> scaler;
        if (SUCCEEDED(factory->CreateBitmapScaler(&scaler)) &&
            SUCCEEDED(
                scaler->Initialize(bitmap.Get(), kMaxSourceEdge, kMaxSourceEdge, WICBitmapInterpolationModeFant))) {
            source = scaler;
            width = height = kMaxSourceEdge;
        }
    }

    ComPtr<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(source.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return {};
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(pixels.size()), pixels.data()))) return {};
    return FitIconPixels(pixels, static_cast<int>(width), static_cast<int>(height), edge);
}

}  // namespace

std::vector<uint8_t> LoadFileIcon(const std::wstring& path, IWICImagingFactory* factory, int edge) {
    if (path.empty() || factory == nullptr) return {};
    IconOfFile made;
    made.key = NormalizePathKey(path);
    made.edge = edge;
    // A file that cannot be asked has its icon made every time.
    const std::optional<platform::FileStamp> stamp = platform::ReadFileStamp(path);
    if (stamp) {
        made.stamp = *stamp;
        if (std::optional<std::vector<uint8_t>> kept = FindMadeIcon(made.key, edge, made.stamp)) {
            return std::move(*kept);
        }
    }

    HICON icon = ExtractIconAt(path, std::max(64, edge * 2));
    if (!icon) icon = TypeIcon(path);
    if (icon) {
        made.pixels = IconPixels(icon, factory, edge);
        DestroyIcon(icon);
    }
    std::vector<uint8_t> result = made.pixels;
    // A file that could not be asked, or pictured, may be there whole at the next ask.
    if (stamp && !made.pixels.empty()) KeepMadeIcon(std::move(made));
    return result;
}
