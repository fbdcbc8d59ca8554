/*
 * Gives the settings controls their meaning apart from drawing. A table ties each plain switch
 * row's hit id to one boolean of DockConfig and, for three rows, to the top-bar switch that must
 * be on. Sliders map a track fraction to a setting through the range and step count of that
 * setting's field row, and map back for the knob. Control-center tiles are kept as a list of table
 * keys, which the controller edits through these functions.
 */
#include "settings/SettingsControls.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "config/DockConfigFields.h"
#include "settings/SettingsWindow.h"

namespace {

// The rows below the top bar's own switch concern a top bar that is shown.
constexpr std::array<SettingToggle, 11> kToggles = {{
    {SettingsWindow::kHitMagnify, &DockConfig::magnifyEnabled, nullptr},
    {SettingsWindow::kHitMacIcons, &DockConfig::useMacIcons, nullptr},
    {SettingsWindow::kHitHideTaskbar, &DockConfig::hideTaskbar, nullptr},
    {SettingsWindow::kHitTopBar, &DockConfig::showTopBar, nullptr},
    {SettingsWindow::kHitDoNotDisturb, &DockConfig::doNotDisturb, nullptr},
    {SettingsWindow::kHitHideOnFullscreen, &DockConfig::hideDockOnFullscreen, nullptr},
    {SettingsWindow::kHitBrightness, &DockConfig::ccShowBrightness, nullptr},
    {SettingsWindow::kHitVolume, &DockConfig::ccShowVolume, nullptr},
    {SettingsWindow::kHitReserveSpace, &DockConfig::topBarReserveSpace, &DockConfig::showTopBar},
    {SettingsWindow::kHitLunar, &DockConfig::showLunarCalendar, &DockConfig::showTopBar},
    {SettingsWindow::kHitOriginalTrayIcons, &DockConfig::topBarOriginalTrayIcons, &DockConfig::showTopBar},
}};

float Clamp01(float t) { return std::clamp(t, 0.0f, 1.0f); }

// Nearest, halves away from zero.
float RoundAway(float v) { return std::round(v); }

// Rounds to the nearest whole percent, so 0.004 shows as 0 and takes the zero label in
// SliderValueText.
int Percent(float fraction) { return static_cast<int>(std::lround(fraction * 100.0f)); }

// The setting a slider sets; null for other ids.
float DockConfig::*SliderSetting(int slider) {
    switch (slider) {
        case kSliderIconSize:
            return &DockConfig::iconSize;
        case kSliderMagnify:
            return &DockConfig::magnifyScale;
        case kSliderGlass:
            return &DockConfig::glassOpacity;
        case kSliderAllApps:
            return &DockConfig::allAppsTransparency;
        default:
            return nullptr;
    }
}

// The setting that must be on for a slider to take input; null for none.
bool DockConfig::*SliderEnabledBy(int slider) {
    // Only the magnification slider depends on another setting; every other id, valid or not, gets
    // null.
    return slider == kSliderMagnify ? &DockConfig::magnifyEnabled : nullptr;
}

// A slider's reach and steps, as its setting's row gives them.
struct SliderReach {
    // span is high minus low; stepsPerUnit is how many steps one unit of the setting holds, so 100
    // gives steps of 0.01.
    float low = 0, span = 0, stepsPerUnit = 1;
};

SliderReach ReachOf(float DockConfig::*setting) {
    const DockConfigField& row = DockConfigFieldOf(setting);
    const auto low = static_cast<float>(row.low);
    // A nonzero slider.high gives the slider its own upper end in place of the field's high; low
    // always comes from the field.
    const auto high = static_cast<float>(row.slider.high != 0 ? row.slider.high : row.high);
    return {low, high - low, static_cast<float>(row.slider.stepsPerUnit)};
}

}  // namespace

bool IsSlider(int32_t id) { return id >= 1 && id <= kSliderCount; }

bool SliderTakesInput(int32_t slider, const DockConfig& config) {
    bool DockConfig::*enabledBy = SliderEnabledBy(slider);
    return IsSlider(slider) && (!enabledBy || config.*enabledBy);
}

// The width is floored at 1 so a collapsed or inverted track never divides by zero; with left 100
// and right 300, x 150 gives 0.25 and x 50 clamps to 0.
float SliderFraction(float x, float left, float right) { return Clamp01((x - left) / std::max(right - left, 1.0f)); }

void SetSliderValue(int slider, float t, DockConfig& config) {
    float DockConfig::*setting = SliderSetting(slider);
    if (!setting) return;
    const SliderReach reach = ReachOf(setting);
    // Whole steps from the low end: 1.55 for magnification, never 1.5537.
    const float steps = RoundAway(reach.low * reach.stepsPerUnit + reach.span * reach.stepsPerUnit * Clamp01(t));
    config.*setting = steps / reach.stepsPerUnit;
}

float SliderPosition(int slider, const DockConfig& config) {
    float DockConfig::*setting = SliderSetting(slider);
    if (!setting) return 0.0f;
    const SliderReach reach = ReachOf(setting);
    // The inverse of SetSliderValue: 1.55 in that reach gives 0.55, and a stored value outside the
    // reach pins the knob to an end.
    return Clamp01((config.*setting - reach.low) / reach.span);
}

std::wstring SliderValueText(int slider, const DockConfig& config) {
    // The buffer starts zeroed and at most 31 characters are written, so the last one stays a
    // terminator even when the text is cut.
    wchar_t text[32] = {};
    switch (slider) {
        case kSliderIconSize:
            _snwprintf(text, 31, L"%d px", static_cast<int>(std::lround(config.iconSize)));
            return text;
        case kSliderMagnify:
            _snwprintf(text, 31, L"%.2fx", static_cast<double>(config.magnifyScale));
            return text;
        case kSliderGlass: {
            int p = Percent(config.glassOpacity);
            return p == 0 ? L"0% 全透" : std::to_wstring(p) + L"%";
        }
        case kSliderAllApps: {
            int p = Percent(config.allAppsTransparency);
            // The launcher's transparency has labels of its own at both ends, the glass only at 0.
            if (p == 0) return L"0% 不透";
            if (p == 100) return L"100% 全透";
            return std::to_wstring(p) + L"%";
        }
        default:
            return L"";
    }
}

bool HasControlCenterTile(const DockConfig& config, int index) {
    if (index < 0 || index >= kControlCenterTileCount) return false;
    return ShowsControlCenterTile(config.controlCenterTiles, ControlCenterTileTable()[static_cast<size_t>(index)].tile);
}

void ToggleControlCenterTile(DockConfig& config, int index) {
    if (index < 0 || index >= kControlCenterTileCount) return;
    auto& tiles = config.controlCenterTiles;
    const std::wstring key(ControlCenterTileTable()[static_cast<size_t>(index)].key);
    auto found = std::find(tiles.begin(), tiles.end(), key);
    // Turning off removes only the first match, so a key listed twice stays listed once.
    if (found != tiles.end()) {
        tiles.erase(found);
        return;
    }
    // Walking the table keeps the stored list in table order, whatever order
    // the tiles were turned on in.
    std::vector<std::wstring> rebuilt;
    for (const ControlCenterTileEntry& tile : ControlCenterTileTable()) {
        // Each table row adds its key at most once here, so listed keys that no table row holds
        // are not kept.
        bool wanted = key == tile.key || std::find(tiles.begin(), tiles.end(), tile.key) != tiles.end();
        if (wanted) rebuilt.emplace_back(tile.key);
    }
    tiles = std::move(rebuilt);
}

const SettingToggle* FindSettingToggle(int32_t hitId) {
    for (const SettingToggle& toggle : kToggles) {
        if (toggle.hitId == hitId) return &toggle;
    }
    return nullptr;
}

bool FlipSetting(const SettingToggle& toggle, DockConfig& config) {
    // An inert row leaves the configuration as it was; the controller tries the flip on a copy
    // first and commits only on true.
    if (toggle.enabledBy && !(config.*toggle.enabledBy)) return false;
    config.*toggle.setting = !(config.*toggle.setting);
    return true;
}
