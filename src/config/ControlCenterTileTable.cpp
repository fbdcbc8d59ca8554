/*
 * A fixed table ties each control-center tile to the key stored in the configuration, the title
 * shown for it, and whether it is shown by default. Every lookup scans the table in order: a key
 * gives its tile, or Unknown when no row holds it, and a tile gives its key or title, or an empty
 * view. The default tile list keeps table order.
 */
#include "config/ControlCenterTileTable.h"

#include <algorithm>
#include <array>

namespace {

using T = ControlCenterTile;

// Row order is the order DefaultControlCenterTiles returns the keys in.
constexpr std::array<ControlCenterTileEntry, kControlCenterTileCount> kTiles = {{
    {T::Wifi, L"wifi", L"Wi-Fi", true},
    {T::Bluetooth, L"bluetooth", L"蓝牙", true},
    {T::Snip, L"snip", L"屏幕截图", true},
    {T::Lock, L"lock", L"锁定屏幕", true},
    {T::KeepAwake, L"keep_awake", L"保持亮屏", false},
    {T::PowerMode, L"power_mode", L"电源模式", false},
    {T::Hotspot, L"hotspot", L"移动热点", false},
    {T::Project, L"project", L"投屏切换", false},
    {T::ScreenOff, L"screen_off", L"立即熄屏", true},
    {T::ThemeMode, L"theme_mode", L"深浅模式", false},
    {T::DesktopIcons, L"desktop_icons", L"桌面图标", true},
}};

}  // namespace

std::span<const ControlCenterTileEntry, kControlCenterTileCount> ControlCenterTileTable() { return kTiles; }

ControlCenterTile ControlCenterTileFor(std::wstring_view key) {
    for (const ControlCenterTileEntry& entry : kTiles) {
        if (entry.key == key) return entry.tile;
    }
    return ControlCenterTile::Unknown;
}

std::wstring_view ControlCenterTileTitle(ControlCenterTile tile) {
    for (const ControlCenterTileEntry& entry : kTiles) {
        if (entry.tile == tile) return entry.title;
    }
    return {};
}

std::wstring_view ControlCenterTileKey(ControlCenterTile tile) {
    for (const ControlCenterTileEntry& entry : kTiles) {
        if (entry.tile == tile) return entry.key;
    }
    return {};
}

std::vector<std::wstring> DefaultControlCenterTiles() {
    std::vector<std::wstring> keys;
    for (const ControlCenterTileEntry& entry : kTiles) {
        if (entry.shownByDefault) keys.emplace_back(entry.key);
    }
    return keys;
}

bool ShowsControlCenterTile(const std::vector<std::wstring>& keys, ControlCenterTile tile) {
    const std::wstring_view key = ControlCenterTileKey(tile);
    // The empty check keeps a tile with no row from matching an empty string in `keys`.
    return !key.empty() && std::find(keys.begin(), keys.end(), key) != keys.end();
}
