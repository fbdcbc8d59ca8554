/*
 * Builds the key that decides whether a panel's kept frame can be reused, and formats the
 * calendar's ticking clock text. The key copies the panel's kind, theme, scale and size and its
 * layout settings. It then takes either the calendar's shown month and today's date, or the
 * control center's tile state.
 */
#include "topbar/PopoverKeptFrame.h"

#include <cstdio>

#include "topbar/TopBarPopover.h"

std::optional<PopoverFrameKey> PopoverFrameKeyFor(const TopBarPopover& p, bool dark, const SYSTEMTIME& now) {
    if (p.kind != PopoverKind::Calendar && p.kind != PopoverKind::ControlCenter) return std::nullopt;
    // A hovered item or index, or a slider drag, changes the panel's pixels, so such a frame is
    // never what the panel opens with and gets no key.
    if (p.hoverId != 0 || p.hoverIndex != -1 || p.dragSlider != TopBarPopover::kNoDrag) return std::nullopt;
    PopoverFrameKey key;
    key.kind = p.kind;
    key.dark = dark;
    key.scale = p.scale;
    key.width = p.width;
    key.height = p.height;
    if (p.kind == PopoverKind::Calendar) {
        key.showLunarCalendar = p.config->showLunarCalendar;
        key.calendarYear = p.calendarYear;
        key.calendarMonth = p.calendarMonth;
        key.todayYear = now.wYear;
        key.todayMonth = now.wMonth;
        key.todayDay = now.wDay;
        key.todayDayOfWeek = now.wDayOfWeek;
        return key;
    }
    key.controlCenterTiles = p.config->controlCenterTiles;
    key.ccShowBrightness = p.config->ccShowBrightness;
    key.ccShowVolume = p.config->ccShowVolume;
    // While the first answer is awaited, only the reading flag is set and the rest stays default,
    // so every such opening shares one key whatever the last answer held.
    if (p.awaitingAnswer) {
        key.controlCenter.tiles.reading = true;
    } else {
        key.controlCenter = ControlCenterStateOf(p);
    }
    return key;
}

std::wstring CalendarClockText(const SYSTEMTIME& now) {
    wchar_t text[16] = {};
    // At most 15 characters plus the terminator; the eight of "hh:mm:ss" fit, e.g. 9:05:07 gives
    // "09:05:07".
    _snwprintf(text, 15, L"%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
    return text;
}
