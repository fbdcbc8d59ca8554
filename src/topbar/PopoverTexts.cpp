/*
 * Pure helpers for the popover's panels. They join the known text parts, build the battery status
 * line and the battery bar's fill, work out the visible and scrolled window of the Wi-Fi list, and
 * compute the slider's knob geometry and its inverse from a pointer position.
 */
#include "topbar/PopoverTexts.h"

#include <algorithm>

std::wstring JoinKnownParts(std::initializer_list<std::wstring_view> parts) {
    std::wstring text;
    for (std::wstring_view part : parts) {
        // For example, {"Ethernet", "", "1 Gbps"} gives "Ethernet · 1 Gbps", with one separator.
        if (part.empty()) continue;
        if (!text.empty()) text += L" · ";
        text += part;
    }
    return text;
}

std::wstring BatteryStatusText(bool acOnline, int32_t batteryLifeSeconds) {
    if (acOnline) return L"电源状态：接通电源充电中";
    std::wstring text = L"电源状态：使用电池供电";
    // Zero or negative seconds add no time. For example, 5000 seconds gives hours 1 and minutes 83
    // - 60 = 23.
    if (batteryLifeSeconds >= 1) {
        const int32_t hours = batteryLifeSeconds / 3600;
        const int32_t minutes = batteryLifeSeconds / 60 - hours * 60;
        text += L"（预计剩余 " + std::to_wstring(hours) + L" 小时 " + std::to_wstring(minutes) + L" 分钟）";
    }
    return text;
}

float BatteryFillRight(uint32_t percent, float panelWidth) {
    // The track has a 14 DIP inset on each side. For example, 0 percent clamps to 0.04, so on a
    // 300 DIP panel the fill ends at 14 + 0.04 × 272 = 24.88.
    const float t = std::clamp(static_cast<float>(percent) / 100.0f, 0.04f, 1.0f);
    return 14.0f + t * (panelWidth - 28.0f);
}

WifiRowRange VisibleWifiRows(int32_t wifiScroll, size_t networks) {
    // For example, with 10 networks and a scroll of 5, lastFirst is 3, so the rows shown are [3,
    // 10). With 7 or fewer networks, first is always 0.
    const int64_t lastFirst = networks > kWifiVisibleRows ? static_cast<int64_t>(networks - kWifiVisibleRows) : 0;
    const size_t first = static_cast<size_t>(std::clamp<int64_t>(wifiScroll, 0, lastFirst));
    return {first, std::min(first + kWifiVisibleRows, networks)};
}

int32_t ScrollWifiRows(int32_t wifiScroll, int wheelDelta, size_t networks) {
    if (networks <= kWifiVisibleRows) return wifiScroll;
    const int32_t lastFirst = static_cast<int32_t>(networks - kWifiVisibleRows);
    // One row per call whatever the delta's size; a delta of zero counts as scrolling up.
    return std::clamp(wifiScroll + (wheelDelta < 0 ? 1 : -1), 0, lastFirst);
}

SliderGeometry PopoverSliderGeometry(float left, float top, float right, float bottom, float value, float scale) {
    const float half = (bottom - top) / 2.0f;
    // The knob radius is half the height less 1.5 DIP scaled. For example, at height 20 and scale
    // 1, k = 8.5. The knob's travel is floored at 1 so it never runs backwards.
    const float k = half - 1.5f * scale;
    const float t = std::clamp(value, 0.0f, 1.0f);
    SliderGeometry g;
    g.knobRadius = k;
    g.knobX = left + k + t * std::max(right - left - 2.0f * k, 1.0f);
    g.knobY = top + half;
    // The fill reaches 0.7 of the radius past the knob's centre, under the knob, but never past
    // the track's end.
    g.fillRight = std::min(g.knobX + 0.7f * k, right);
    return g;
}

float SliderValueAt(float x, float trackLeft, float trackRight) {
    // A width floor of 1 keeps a zero-width track from dividing by zero.
    return std::clamp((x - trackLeft) / std::max(trackRight - trackLeft, 1.0f), 0.0f, 1.0f);
}
