#pragma once
// The frame a panel opens with, kept between openings: its pixels with every
// text placed except the ones that change by the second, and what its paint
// recorded on the way (hits, slider tracks, those ticking texts). The key
// holds everything the panel's pixels follow, so a new day, theme, scale,
// month, tile or reading paints it again; a panel under the pointer or a drag
// keeps nothing (it is not what the panel opens with).

#include <windows.h>
#include <d2d1_1.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/HitItem.h"
#include "render/raster/Image.h"
#include "topbar/ControlCenterTiles.h"
#include "topbar/PopoverKind.h"
#include "topbar/PopoverTextRun.h"

class TopBarPopover;

// Compared member by member: the control center's part is the very state its
// painter draws from, so a record a tile gains is keyed with no list to extend.
struct PopoverFrameKey {
    PopoverKind kind = PopoverKind::None;
    bool dark = false;
    float scale = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    // The settings the panel is laid out for.
    bool showLunarCalendar = false;
    std::vector<std::wstring> controlCenterTiles;
    bool ccShowBrightness = false;
    bool ccShowVolume = false;
    // The calendar's month shown and today's date.
    int32_t calendarYear = 0;
    int32_t calendarMonth = 0;
    int32_t todayYear = 0;
    int32_t todayMonth = 0;
    int32_t todayDay = 0;
    int32_t todayDayOfWeek = 0;
    // The control center's; being read, it draws none of the records.
    ControlCenterState controlCenter;

    bool operator==(const PopoverFrameKey&) const = default;
};

struct PopoverKeptFrame {
    std::optional<PopoverFrameKey> key;
    raster::Image pixels;
    std::vector<HitItem> hits;
    D2D1_RECT_F volumeTrack = {};
    D2D1_RECT_F brightnessTrack = {};
    std::vector<PopoverTextRun> ticking;
    // The ticking runs' formats, held so a palette made anew cannot free them.
    std::vector<Microsoft::WRL::ComPtr<IDWriteTextFormat>> formats;
};

// None when the panel's current kind or state is not kept: only the calendar
// and the control center are, and only while nothing is hovered or dragged.
std::optional<PopoverFrameKey> PopoverFrameKeyFor(const TopBarPopover& popover, bool dark, const SYSTEMTIME& now);

// "hh:mm:ss", the calendar's ticking text.
std::wstring CalendarClockText(const SYSTEMTIME& now);
