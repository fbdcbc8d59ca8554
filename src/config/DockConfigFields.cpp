#include "config/DockConfigFields.h"

#include <array>
#include <cmath>

namespace {

using C = DockConfig;
using K = FieldKind;

constexpr size_t kRows = 25;

const std::array<DockConfigField, kRows> kFields = {{
    {"iconSize", K::Float1, &C::iconSize, kShowsNoWindow, 32, 76},
    {"magnifyEnabled", K::Bool, &C::magnifyEnabled},
    {"magnifyScale", K::Float2, &C::magnifyScale, kShowsNoWindow, 1, 2},
    {"magnifySigma", K::Float1, &C::magnifySigma, kShowsNoWindow, 60, 220},
    {"theme", K::Int, &C::theme, kShowsGlass, 0, 2, true},
    {"glassOpacity", K::Float2, &C::glassOpacity, kShowsGlass, 0, 0.85},
    {"allAppsTransparency", K::Float2, &C::allAppsTransparency, kShowsLauncherTransparency, 0, 1},
    {"hideTaskbar", K::Bool, &C::hideTaskbar, kShowsTaskbar},
    {"hideDockOnFullscreen", K::Bool, &C::hideDockOnFullscreen},
    {"autoStart", K::Bool, &C::autoStart},
    {"useMacIcons", K::Bool, &C::useMacIcons, kShowsIconStyle},
    {"showTopBar", K::Bool, &C::showTopBar, kShowsTopBar},
    {"topBarReserveSpace", K::Bool, &C::topBarReserveSpace, kShowsTopBar},
    // The bar collapses its tray itself, and follows the setting when it changes under it.
    {"topBarTrayCollapsed", K::Bool, &C::topBarTrayCollapsed, kShowsTopBarState},
    {"topBarOriginalTrayIcons", K::Bool, &C::topBarOriginalTrayIcons, kShowsTopBar},
    {"showLunarCalendar", K::Bool, &C::showLunarCalendar, kShowsTopBar},
    {"doNotDisturb", K::Bool, &C::doNotDisturb, kShowsTopBar},
    // The bar's notification store follows it.
    {"clearedNotifWatermark", K::Watermark, &C::clearedNotifWatermark, kShowsTopBarState},
    {"bottomMargin", K::Int, &C::bottomMargin, kShowsNoWindow, 0, 48},
    // Written before the tile list, although they follow it in the structure.
    {"ccShowBrightness", K::Bool, &C::ccShowBrightness, kShowsTopBar},
    {"ccShowVolume", K::Bool, &C::ccShowVolume, kShowsTopBar},
    {"controlCenterTiles", K::Tiles, &C::controlCenterTiles, kShowsTopBar},
    {"pinned", K::Pinned, &C::pinned},
    {"hiddenApps", K::Keys, &C::hiddenApps},
    {"hiddenTrayApps", K::UniqueKeys, &C::hiddenTrayApps, kShowsTopBar},
}};

// A member of DockConfig without its row above would be read, written, merged
// and compared by nothing. This binding names as many members as the table
// has rows, so a member added stops the build until the count grows with it:
// the count is beside the table, where its row is then missed.
[[maybe_unused]] void EveryMemberHasItsRow(DockConfig& config) {
    static_assert(kRows == 25, "one name below for each row");
    [[maybe_unused]] auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p, q, r, s, t, u, v, w, x, y] = config;
}

bool GrowsWithUse(FieldKind kind) { return kind == K::Pinned || kind == K::Keys || kind == K::UniqueKeys; }

}  // namespace

std::span<const DockConfigField> DockConfigFields() { return kFields; }

const DockConfigField* FindDockConfigField(std::wstring_view name) {
    for (const DockConfigField& field : kFields) {
        const std::string_view own = field.name;
        if (own.size() == name.size() && std::equal(own.begin(), own.end(), name.begin())) return &field;
    }
    return nullptr;
}

bool FieldDiffers(const DockConfigField& field, const DockConfig& a, const DockConfig& b) {
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), float DockConfig::*>) {
                // Steps below what the file keeps are no change.
                return std::fabs(a.*member - b.*member) > (field.kind == FieldKind::Float1 ? 0.05f : 0.005f);
            } else {
                return !(a.*member == b.*member);
            }
        },
        field.member);
}

DockConfig SettingsWithoutLists(const DockConfig& config) {
    DockConfig settings;
    for (const DockConfigField& field : kFields) {
        if (GrowsWithUse(field.kind)) continue;
        std::visit([&](auto member) { settings.*member = config.*member; }, field.member);
    }
    return settings;
}
