// What the settings window draws: the sidebar, the five pages, the footer and
// the painters of cards, rows, switches and section icons. A page's groups are
// laid out by a row cursor, each row's height beside its drawing, so a row
// added to a card moves everything below it.
#include "settings/SettingsPages.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "settings/FooterNotice.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsLogos.h"
#include "settings/SettingsPageLayout.h"
#include "settings/SettingsPaintKit.h"
#include "settings/SettingsWindow.h"

using Microsoft::WRL::ComPtr;

namespace {

// Sidebar width; the content background, the sidebar divider and the footer's top line all start
// here.
constexpr float kSidebarWidth = 176.0f;

// Row heights.
constexpr float kToggleRowHeight = 44.0f;
constexpr float kDescribedToggleRowHeight = 58.0f;
// Each height is also what the row's draw method assumes: DrawToggleRow puts its divider at y + 44
// and DrawSliderRow at y + 62 or 82, so a height changed here alone misplaces those lines.
constexpr float kSliderRowHeight = 62.0f;
constexpr float kDescribedSliderRowHeight = 82.0f;
constexpr float kThemeRowHeight = 54.0f;
constexpr float kTileRowHeight = 38.0f;
constexpr float kButtonRowHeight = 58.0f;

D2D1_COLOR_F Rgba(float r, float g, float b, float a) { return D2D1::ColorF(r, g, b, a); }

D2D1_RECT_F Rect(float l, float t, float r, float b) { return D2D1::RectF(l, t, r, b); }

// Indexed by section: 0 to 4 match the page switch in DrawPart, the icons of PaintSectionIcon and
// the range the controller accepts; 4 is the about page.
constexpr const wchar_t* kSectionLabels[5] = {L"程序坞", L"外观与透明", L"控制中心", L"顶部栏与系统", L"关于"};

}  // namespace

void SettingsPages::AddHitItem(int32_t id, float left, float top, float right, float bottom, int32_t index) {
    // Hit items are gathered while painting, so each control's hit box is laid at the same
    // coordinates as its drawing.
    record.hitItems.push_back(HitItem{id, left, top, right, bottom, index});
}

void SettingsPages::Text(const wchar_t* text, IDWriteTextFormat* format, D2D1_RECT_F rect, ID2D1Brush* brush,
                         bool clip) {
    // A missing format, brush or text skips the draw; clip keeps long text inside rect.
    if (!format || !brush || !text) return;
    kit.target->DrawText(text, static_cast<UINT32>(wcslen(text)), format, rect, brush,
                         clip ? D2D1_DRAW_TEXT_OPTIONS_CLIP : D2D1_DRAW_TEXT_OPTIONS_NONE);
}

void SettingsPages::Line(float x0, float y0, float x1, float y1, ID2D1Brush* brush, float width) {
    if (brush) kit.target->DrawLine(D2D1::Point2F(x0, y0), D2D1::Point2F(x1, y1), brush, width);
}

void SettingsPages::Fill(D2D1_RECT_F rect, float radius, ID2D1Brush* brush) {
    if (!brush) return;
    // A zero or negative radius draws a square-cornered rectangle.
    if (radius <= 0.0f) {
        kit.target->FillRectangle(rect, brush);
    } else {
        kit.target->FillRoundedRectangle(D2D1::RoundedRect(rect, radius, radius), brush);
    }
}

void SettingsPages::DrawCard(float top, float height) {
    // Every card spans the same cardLeft to cardRight width, so only its top and height vary.
    D2D1_ROUNDED_RECT card = D2D1::RoundedRect(Rect(kit.cardLeft, top, kit.cardRight, top + height), 12.0f, 12.0f);
    if (kit.card) kit.target->FillRoundedRectangle(card, kit.card.Get());
    if (kit.border) kit.target->DrawRoundedRectangle(card, kit.border.Get(), 1.0f);
}

void SettingsPages::DrawHeading(float y, const wchar_t* text) {
    Text(text, kit.heading.Get(), Rect(kit.cardLeft + 4.0f, y, kit.cardRight, y + 18.0f), kit.secondary.Get());
}

void SettingsPages::DrawPageHeader(const wchar_t* title, const wchar_t* subtitle) {
    // Title and subtitle sit at fixed heights down to 66, so the pages' cursors start at 76 to 80
    // below them.
    Text(title, kit.title.Get(), Rect(kit.cardLeft, 18.0f, kit.cardRight, 46.0f), kit.primary.Get());
    Text(subtitle, kit.caption.Get(), Rect(kit.cardLeft, 48.0f, kit.cardRight, 66.0f), kit.secondary.Get());
}

void SettingsPages::DrawGroup(SettingsRowCursor& cursor, const wchar_t* heading, SettingsCardInsets insets,
                              const std::vector<Row>& rows) {
    // Heights are collected first so the cursor can size the card before any row is painted on it.
    std::vector<float> heights;
    for (const Row& row : rows) heights.push_back(row.height);
    const SettingsGroupPlace place = cursor.Group(heights, insets);
    DrawHeading(place.headingTop, heading);
    DrawCard(place.cardTop, place.cardBottom - place.cardTop);
    // Every row but the last is asked for a divider; rows paint after the card so they lie on top
    // of it.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].draw(place.rowTops[i], i + 1 < rows.size());
}

SettingsPages::Row SettingsPages::ToggleRow(int32_t id, const wchar_t* label, bool on, bool inert) {
    // Captures the label pointer and this; the row is drawn within the same DrawGroup call that
    // receives it.
    return {kToggleRowHeight,
            [=, this](float top, bool divider) { DrawToggleRow(top, label, on, inert, id, divider); }};
}

SettingsPages::Row SettingsPages::SliderRow(int32_t slider, const wchar_t* label, const wchar_t* description) {
    // An empty description counts as none and takes the shorter height; inertness is fixed when
    // the row is built, while the value text and knob position are read from state.shown only when
    // drawn.
    const bool described = description && *description;
    const bool inert = !SliderTakesInput(slider, state.shown);
    return {described ? kDescribedSliderRowHeight : kSliderRowHeight, [=, this](float top, bool divider) {
                DrawSliderRow(top, label, SliderValueText(slider, state.shown), description,
                              SliderPosition(slider, state.shown), inert, slider, divider);
            }};
}

void SettingsPages::PaintToggleSwitch(D2D1_RECT_F rect, bool on, bool inert, ID2D1Brush* onBrush, ID2D1Brush* offBrush,
                                      ID2D1Brush* knobBrush) {
    float h = rect.bottom - rect.top;
    Fill(rect, h / 2.0f, on ? onBrush : offBrush);
    // The knob sits 2.5 inside the pill's ends: a 24-tall switch gets a knob of radius 9.5 centred
    // 12 from the right edge when on.
    float r = h / 2.0f - 2.5f;
    float cy = (rect.top + rect.bottom) / 2.0f;
    float cx = on ? rect.right - 2.5f - r : rect.left + 2.5f + r;
    D2D1_ELLIPSE knob = D2D1::Ellipse(D2D1::Point2F(cx, cy), r, r);
    // An inert knob gets a pale brush made on each call, whatever knobBrush is; if that brush
    // cannot be made no knob is drawn, while the track still shows on or off.
    if (inert) {
        ComPtr<ID2D1SolidColorBrush> pale;
        if (SUCCEEDED(kit.target->CreateSolidColorBrush(Rgba(0.85f, 0.87f, 0.90f, 0.65f), &pale))) {
            kit.target->FillEllipse(knob, pale.Get());
        }
    } else if (knobBrush) {
        kit.target->FillEllipse(knob, knobBrush);
    }
}

void SettingsPages::DrawToggleRow(float y, const wchar_t* label, bool on, bool inert, int32_t id, bool divider) {
    const float left = kit.cardLeft;
    const float right = kit.cardRight;
    // The hit box covers the whole row, label included; an inert row still gets one, and the
    // controller's FlipSetting is what refuses it.
    AddHitItem(id, left + 16.0f, y, right - 16.0f, y + kToggleRowHeight, 0);
    // The label stops 80 short of the right edge, clear of the switch from right - 60 to right -
    // 18.
    Text(label, kit.body.Get(), Rect(left + 18.0f, y, right - 80.0f, y + kToggleRowHeight),
         inert ? kit.tertiary.Get() : kit.primary.Get());
    PaintToggleSwitch(Rect(right - 60.0f, y + 10.0f, right - 18.0f, y + 34.0f), on, inert, kit.accent.Get(),
                      kit.switchOff.Get(), kit.knob.Get());
    if (divider) Line(left + 18.0f, y + 44.0f, right - 18.0f, y + 44.0f, kit.divider.Get());
}

// A switch row with a line under its label that says more; taller than a plain one.
void SettingsPages::DrawDescribedToggleRow(float y, const wchar_t* label, const wchar_t* description, bool on,
                                           int32_t id) {
    const float left = kit.cardLeft;
    const float right = kit.cardRight;
    // No divider is drawn and the switch is never inert; the switch is centred in the 58-tall row,
    // from 17 to 41.
    AddHitItem(id, left + 16.0f, y, right - 16.0f, y + kDescribedToggleRowHeight, 0);
    Text(label, kit.body.Get(), Rect(left + 18.0f, y + 4.0f, right - 80.0f, y + 28.0f), kit.primary.Get());
    Text(description, kit.caption.Get(), Rect(left + 18.0f, y + 28.0f, right - 80.0f, y + 50.0f), kit.secondary.Get());
    PaintToggleSwitch(Rect(right - 60.0f, y + 17.0f, right - 18.0f, y + 41.0f), on, false, kit.accent.Get(),
                      kit.switchOff.Get(), kit.knob.Get());
}

void SettingsPages::DrawSliderRow(float y, const wchar_t* label, const std::wstring& value, const wchar_t* description,
                                  float t, bool inert, int32_t slider, bool divider) {
    const float cardLeft = kit.cardLeft;
    const float cardRight = kit.cardRight;
    ID2D1Brush* textBrush = inert ? kit.tertiary.Get() : kit.primary.Get();
    // The value pill, the track and the knob's shadow: all that a step changes.
    record.sliderRows[static_cast<size_t>(slider)] = Rect(cardLeft + 1.0f, y + 6.0f, cardRight - 1.0f, y + 59.0f);
    Text(label, kit.body.Get(), Rect(cardLeft + 18.0f, y + 8.0f, cardRight - 104.0f, y + 30.0f), textBrush);
    D2D1_RECT_F pill = Rect(cardRight - 92.0f, y + 8.0f, cardRight - 18.0f, y + 30.0f);
    Fill(pill, 6.0f, kit.controlFill.Get());
    Text(value.c_str(), kit.button.Get(), pill, textBrush);

    const float left = cardLeft + 18.0f;
    const float right = cardRight - 18.0f;
    // Recorded for SetSliderAt, which maps a pointer's x onto this track's left and right; the
    // arrays are indexed by the slider id itself.
    record.sliderTracks[static_cast<size_t>(slider)] = Rect(left, y + 34.0f, right, y + 54.0f);
    // The hit band runs from the bottom of the value line to just below the track; an inert slider
    // still records one, and the controller checks SliderTakesInput before acting.
    AddHitItem(slider, cardLeft + 14.0f, y + 30.0f, cardRight - 14.0f, y + 58.0f, 0);

    const float cy = y + 44.0f;
    const float k = 11.5f;
    t = std::clamp(t, 0.0f, 1.0f);
    // The knob's centre travels from left + k to right - k: on a track from 0 to 300, t 0 puts it
    // at 11.5 and t 1 at 288.5; the accent fill then runs from left to the knob.
    float knobX = (left + k) + std::max(right - left - 2.0f * k, 1.0f) * t;
    Fill(Rect(left, cy - 3.5f, right, cy + 3.5f), 3.5f, kit.groove.Get());
    Fill(Rect(left, cy - 3.5f, std::min(knobX, right), cy + 3.5f), 3.5f,
         inert ? kit.switchOff.Get() : kit.accent.Get());
    if (kit.knobShadow) {
        kit.target->FillEllipse(D2D1::Ellipse(D2D1::Point2F(knobX, cy + 1.2f), 12.0f, 12.0f), kit.knobShadow.Get());
    }
    D2D1_ELLIPSE knob = D2D1::Ellipse(D2D1::Point2F(knobX, cy), k, k);
    if (kit.knob) kit.target->FillEllipse(knob, kit.knob.Get());
    if (kit.border) kit.target->DrawEllipse(knob, kit.border.Get(), 1.0f);

    bool described = description && *description;
    if (described) {
        Text(description, kit.caption.Get(), Rect(left, y + 58.0f, right, y + 76.0f), kit.secondary.Get());
    }
    if (divider) {
        // These offsets equal kDescribedSliderRowHeight and kSliderRowHeight, so the divider lies
        // on the boundary with the next row.
        float d = described ? 82.0f : 62.0f;
        Line(left, y + d, right, y + d, kit.divider.Get());
    }
}

// The theme's label and its three segments.
void SettingsPages::DrawThemeRow(float y) {
    const float left = kit.cardLeft;
    const float right = kit.cardRight;
    Text(L"色彩主题", kit.body.Get(), Rect(left + 18.0f, y, left + 150.0f, y + kThemeRowHeight), kit.primary.Get());
    // The track reaches from right - 262 to right - 16; the three 80-wide segments start at right
    // - 259 and end at right - 19, leaving 3 on each side.
    Fill(Rect(right - 262, y + 11, right - 16, y + 43), 8.0f, kit.segmentTrack.Get());
    constexpr const wchar_t* kThemeLabels[3] = {L"跟随系统", L"深色", L"浅色"};
    const float top = y + 14;
    const float bottom = y + 40;
    for (int32_t i = 0; i < 3; ++i) {
        float x0 = right - 259 + 80.0f * static_cast<float>(i);
        float x1 = x0 + 80;
        // The segment index is the theme value itself, committed by the controller for 0 to 2 and
        // compared with state.shown.theme here.
        AddHitItem(SettingsWindow::kHitTheme, x0, top, x1, bottom, i);
        // Selection is painted in preference to hover, so a hovered selected segment stays
        // selected.
        if (state.shown.theme == i) {
            Fill(Rect(x0, top, x1, bottom), 6.0f, kit.segmentSelected.Get());
        } else if (Hovered(SettingsWindow::kHitTheme, i)) {
            Fill(Rect(x0, top, x1, bottom), 6.0f, kit.hover.Get());
        }
        Text(kThemeLabels[i], kit.button.Get(), Rect(x0, top, x1, bottom), kit.primary.Get());
    }
}

// The control-center tiles two to a row, each with its switch.
void SettingsPages::DrawTileGrid(float y, float rowHeight, int rows) {
    const float left = kit.cardLeft;
    const float right = kit.cardRight;
    const float half = (right - left) / 2.0f;
    // The column divider stops 10 short of the grid's top and bottom.
    Line(left + half, y + 10, left + half, y + rowHeight * static_cast<float>(rows) - 10, kit.divider.Get());
    const auto tiles = ControlCenterTileTable();
    for (int32_t i = 0; i < kControlCenterTileCount; ++i) {
        // Tile i goes in column i % 2 and row i / 2, so an odd tile count leaves the last row with
        // only a left tile.
        float x0 = left + static_cast<float>(i % 2) * half;
        float x1 = x0 + half;
        float y0 = y + rowHeight * static_cast<float>(i / 2);
        float y1 = y0 + rowHeight;
        AddHitItem(SettingsWindow::kHitTile, x0 + 6, y0, x1 - 6, y1, i);
        Text(tiles[static_cast<size_t>(i)].title.data(), kit.body.Get(), Rect(x0 + 16, y0, x1 - 58, y1),
             kit.primary.Get());
        PaintToggleSwitch(Rect(x1 - 52, y0 + 9, x1 - 16, y0 + 29), HasControlCenterTile(state.shown, i), false,
                          kit.accent.Get(), kit.switchOff.Get(), kit.knob.Get());
        // A row divider is drawn once per row, from its left tile, and never under the last row.
        if (i % 2 == 0 && i / 2 + 1 < rows) Line(left + 16, y1, right - 16, y1, kit.divider.Get());
    }
}

// The taskbar's button, and beside it the tray's while any tray application is hidden.
void SettingsPages::DrawTaskbarButtons(float y) {
    const float left = kit.cardLeft;
    const float right = kit.cardRight;
    const float top = y + 8;
    const float bottom = top + 34;
    // With no tray application hidden the taskbar button alone is 184 wide; otherwise the card's
    // width less the margins is split between both buttons.
    if (!state.trayAppsHidden) {
        DrawButton(SettingsWindow::kHitToggleTaskbar, Rect(left + 18, top, left + 202, bottom),
                   L"切换显示 Windows 任务栏");
    } else {
        float w = ((right - left) - 44.0f) / 2.0f;
        DrawButton(SettingsWindow::kHitToggleTaskbar, Rect(left + 18, top, left + 18 + w, bottom),
                   L"切换显示 Windows 任务栏");
        DrawButton(SettingsWindow::kHitRestoreTray, Rect(left + 18 + w + 10, top, right - 18, bottom),
                   L"恢复已隐藏托盘图标");
    }
}

void SettingsPages::PaintSectionIcon(int32_t index, float x, float y, ID2D1Brush* brush) {
    if (!brush) return;
    ID2D1RenderTarget* t = kit.target;
    auto outline = [&](float l, float tp, float r, float b, float radius, float width) {
        t->DrawRoundedRectangle(D2D1::RoundedRect(Rect(l, tp, r, b), radius, radius), brush, width);
    };
    auto dot = [&](float cx, float cy, float radius) {
        t->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx, cy), radius, radius), brush);
    };
    // Each icon is drawn in a box about 15 wide centred on x and y, in section order; other
    // indexes draw nothing.
    switch (index) {
        case 0:
            outline(x - 7.5f, y - 6.0f, x + 7.5f, y + 6.0f, 3.0f, 1.4f);
            Fill(Rect(x - 5.2f, y + 1.2f, x + 5.2f, y + 3.8f), 1.3f, brush);
            break;
        case 1:
            outline(x - 6.8f, y - 6.2f, x + 2.2f, y + 2.8f, 2.2f, 1.4f);
            Fill(Rect(x - 2.2f, y - 2.8f, x + 6.8f, y + 6.2f), 2.2f, brush);
            break;
        case 2:
            outline(x - 7.5f, y - 5.8f, x + 7.5f, y - 0.8f, 2.5f, 1.3f);
            dot(x + 4.4f, y - 3.3f, 1.7f);
            outline(x - 7.5f, y + 0.8f, x + 7.5f, y + 5.8f, 2.5f, 1.3f);
            dot(x - 4.4f, y + 3.3f, 1.7f);
            break;
        case 3:
            outline(x - 7.5f, y - 6.0f, x + 7.5f, y + 6.0f, 3.0f, 1.4f);
            Fill(Rect(x - 7.0f, y - 5.5f, x + 7.0f, y - 2.3f), 0.0f, brush);
            break;
        case 4:
            t->DrawEllipse(D2D1::Ellipse(D2D1::Point2F(x, y), 6.8f, 6.8f), brush, 1.4f);
            dot(x, y - 2.9f, 1.0f);
            Line(x, y - 0.6f, x, y + 3.4f, brush, 1.6f);
            break;
        default:
            break;
    }
}

void SettingsPages::DrawButton(int32_t id, D2D1_RECT_F rect, const wchar_t* label) {
    AddHitItem(id, rect.left, rect.top, rect.right, rect.bottom, 0);
    // The hover test uses the same id and index 0 that the hit item records.
    Fill(rect, 8.0f, Hovered(id, 0) ? kit.controlHover.Get() : kit.controlFill.Get());
    Text(label, kit.button.Get(), rect, kit.primary.Get());
}

void SettingsPages::DrawAll() {
    // The sidebar part also paints the content background, so part 0 has to come before the page
    // and the footer or it would cover them.
    for (int part = 0; part < kParts; ++part) DrawPart(part);
}

void SettingsPages::DrawPart(int part) {
    if (part == 0) DrawSidebar();
    if (part == 2) DrawFooter();
    // Sections other than 0 to 3 fall to the about page.
    if (part != 1) return;
    switch (state.section) {
        case 0:
            DrawDockPage();
            break;
        case 1:
            DrawAppearancePage();
            break;
        case 2:
            DrawControlCenterPage();
            break;
        case 3:
            DrawTopBarPage();
            break;
        default:
            DrawAboutPage();
            break;
    }
}

void SettingsPages::DrawSidebar() {
    const float width = kit.pageWidth;
    const float height = kit.pageHeight;
    // Both backgrounds are filled here, the sidebar's and the content's out to the page's full
    // width.
    Fill(Rect(0, 0, kSidebarWidth, height), 0.0f, kit.sidebar.Get());
    Fill(Rect(kSidebarWidth, 0, width, height), 0.0f, kit.content.Get());
    Line(kSidebarWidth, 0, kSidebarWidth, height, kit.divider.Get());

    // Without a small logo, a rounded accent square with two letters stands in.
    if (logos.Small()) {
        kit.target->DrawBitmap(logos.Small(), Rect(16, 18, 54, 56), 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
    } else {
        Fill(Rect(18, 20, 52, 54), 9.0f, kit.accent.Get());
        Text(L"VT", kit.body.Get(), Rect(23, 20, 52, 54), kit.white.Get());
    }
    Text(L"Vantreel", kit.body.Get(), Rect(62, 19, 166, 38), kit.primary.Get());
    Text(L"偏好设置", kit.caption.Get(), Rect(62, 37, 166, 54), kit.secondary.Get());

    for (int32_t i = 0; i < 5; ++i) {
        // Section buttons are 36 tall every 42, so 6 apart; section 4 spans 246 to 282.
        float top = 78.0f + 42.0f * static_cast<float>(i);
        float bottom = top + 36.0f;
        AddHitItem(SettingsWindow::kHitSection, 12, top, 164, bottom, i);
        bool selected = i == state.section;
        if (selected) {
            Fill(Rect(12, top, 164, bottom), 9.0f, kit.accentTint.Get());
        } else if (Hovered(SettingsWindow::kHitSection, i)) {
            Fill(Rect(12, top, 164, bottom), 9.0f, kit.hover.Get());
        }
        PaintSectionIcon(i, 28.0f, top + 18.0f, selected ? kit.accent.Get() : kit.secondary.Get());
        Text(kSectionLabels[i], kit.body.Get(), Rect(44, top, 156, bottom), kit.primary.Get());
    }
    // The two hint lines are pinned to the page's bottom, not to the last section.
    Text(L"Alt+Space 全部应用", kit.caption.Get(), Rect(14, height - 48, 168, height - 30), kit.tertiary.Get());
    Text(L"Ctrl+Alt+, 偏好设置", kit.caption.Get(), Rect(14, height - 30, 168, height - 12), kit.tertiary.Get());
}

void SettingsPages::DrawFooter() {
    const float width = kit.pageWidth;
    const float height = kit.pageHeight;
    const float left = kit.cardLeft;
    Line(kSidebarWidth, height - 56, width, height - 56, kit.divider.Get());
    // The about page, section 4, shows a version line instead of the save status and has no
    // restore button; the done button is drawn on every page.
    if (state.section != 4) {
        // A failed save is shown before any notice, and an empty refusal falls back to a fixed
        // message.
        if (state.saveFailed) {
            ComPtr<ID2D1SolidColorBrush> alert;
            kit.target->CreateSolidColorBrush(D2D1::ColorF(0.90f, 0.22f, 0.21f, 1.0f), &alert);
            // An 8 by 8 fill with radius 4 draws a red dot beside the message.
            Fill(Rect(left, height - 32, left + 8, height - 24), 4.0f, alert.Get());
            DrawFooterNotice(kit.target, kit.dwrite, kit.caption.Get(),
                             state.saveRefusal.empty() ? L"设置未能保存，更改仅在本次运行中有效" : state.saveRefusal,
                             Rect(left + 14, height - 56, width - 228, height), alert.Get());
        } else if (!state.saveNotice.empty()) {
            DrawFooterNotice(kit.target, kit.dwrite, kit.caption.Get(), state.saveNotice,
                             Rect(left, height - 56, width - 228, height), kit.secondary.Get());
        } else {
            Text(L"更改实时生效并自动保存", kit.caption.Get(), Rect(left, height - 56, left + 180, height),
                 kit.secondary.Get());
        }
        DrawButton(SettingsWindow::kHitRestoreDefaults, Rect(width - 220, height - 44, width - 126, height - 12),
                   L"恢复默认");
    } else {
        Text(L"Vantreel v1.0.0", kit.caption.Get(), Rect(left, height - 56, width - 128, height), kit.secondary.Get());
    }
    D2D1_RECT_F done = Rect(width - 116, height - 44, width - 24, height - 12);
    AddHitItem(SettingsWindow::kHitDone, done.left, done.top, done.right, done.bottom, 0);
    Fill(done, 8.0f, kit.accent.Get());
    Text(L"完成", kit.button.Get(), done, kit.white.Get());
}

void SettingsPages::DrawDockPage() {
    const DockConfig& shown = state.shown;
    DrawPageHeader(L"程序坞", L"调整 Dock 图标尺寸、鱼眼放大动效与桌面交互方式");
    // The cursor starts at 80, under the page header, with 18 between groups; the first card also
    // has 2 above and 4 below its rows.
    SettingsRowCursor cursor(80.0f, 18.0f);
    // The magnification slider sits under its switch and turns inert through SliderTakesInput
    // while that switch is off.
    DrawGroup(cursor, L"尺寸与动效", {2.0f, 4.0f},
              {
                  SliderRow(kSliderIconSize, L"图标大小", L""),
                  ToggleRow(SettingsWindow::kHitMagnify, L"启用鼠标鱼眼放大", shown.magnifyEnabled),
                  SliderRow(kSliderMagnify, L"放大倍率", L""),
              });
    DrawGroup(cursor, L"图标风格与行为", {},
              {
                  ToggleRow(SettingsWindow::kHitMacIcons, L"使用圆润超椭圆图标风格", shown.useMacIcons),
                  ToggleRow(SettingsWindow::kHitHideTaskbar, L"启动时自动隐藏 Windows 原生任务栏", shown.hideTaskbar),
                  {kDescribedToggleRowHeight,
                   [&](float top, bool) {
                       // The described row ignores the divider flag; it is the group's last row,
                       // so none is asked for.
                       DrawDescribedToggleRow(top, L"全屏/最大化应用时自动隐藏程序坞",
                                              L"隐藏后将鼠标移至屏幕底部 Dock 区域可自动滑出",
                                              shown.hideDockOnFullscreen, SettingsWindow::kHitHideOnFullscreen);
                   }},
              });
}

void SettingsPages::DrawAppearancePage() {
    DrawPageHeader(L"外观与透明", L"调整外观主题、玻璃浓度与全部应用背景透明度");
    SettingsRowCursor cursor(80.0f, 16.0f);
    // The theme row is alone in its group, so DrawGroup asks it for no divider.
    DrawGroup(cursor, L"主题外观", {}, {{kThemeRowHeight, [&](float top, bool) { DrawThemeRow(top); }}});
    // Each slider group gets 2 above its row and none below.
    DrawGroup(cursor, L"程序坞与顶部栏", {2.0f, 0.0f},
              {SliderRow(kSliderGlass, L"玻璃浓度", L"调节程序坞与顶部栏的玻璃磨砂浓度（0% 为纯透）")});
    DrawGroup(cursor, L"全部应用界面", {2.0f, 0.0f},
              {SliderRow(kSliderAllApps, L"背景透明度", L"调节全部应用界面的背景透明程度")});
}

void SettingsPages::DrawControlCenterPage() {
    const DockConfig& shown = state.shown;
    DrawPageHeader(L"控制中心", L"自由选择显示在顶部控制中心内的快捷开关与调节滑块");
    SettingsRowCursor cursor(76.0f, 14.0f);
    // Rows needed for two tiles a row, rounded up: 5 tiles need 3.
    const int tileRows = (kControlCenterTileCount + 1) / 2;
    // The whole grid is one row to DrawGroup, its height the row count times 38, so the grid draws
    // its own dividers.
    DrawGroup(cursor, L"快捷开关磁贴", {}, {{kTileRowHeight * static_cast<float>(tileRows), [&](float top, bool) {
                                                 DrawTileGrid(top, kTileRowHeight, tileRows);
                                             }}});
    DrawGroup(cursor, L"滑块模块", {},
              {
                  ToggleRow(SettingsWindow::kHitBrightness, L"显示显示器亮度滑块", shown.ccShowBrightness),
                  ToggleRow(SettingsWindow::kHitVolume, L"显示系统声音滑块", shown.ccShowVolume),
              });
}

void SettingsPages::DrawTopBarPage() {
    const DockConfig& shown = state.shown;
    DrawPageHeader(L"顶部栏与系统", L"管理顶部状态栏布局、通知勿扰模式及 Windows 集成");
    SettingsRowCursor cursor(78.0f, 12.0f);
    // With the top bar off, its three dependent rows draw inert: the same rows whose kToggles
    // entries depend on showTopBar.
    const bool barOff = !shown.showTopBar;
    DrawGroup(
        cursor, L"顶部栏与通知", {},
        {
            ToggleRow(SettingsWindow::kHitTopBar, L"显示屏幕顶部状态栏", shown.showTopBar),
            ToggleRow(SettingsWindow::kHitReserveSpace, L"顶部栏预留桌面工作区（防遮挡标题栏）",
                      shown.topBarReserveSpace, barOff),
            ToggleRow(SettingsWindow::kHitOriginalTrayIcons, L"托盘显示应用原始图标（关闭则统一为单色）",
                      shown.topBarOriginalTrayIcons, barOff),
            ToggleRow(SettingsWindow::kHitLunar, L"日历显示农历（含传统节日与干支纪年）", shown.showLunarCalendar,
                      barOff),
            ToggleRow(SettingsWindow::kHitDoNotDisturb, L"通知勿扰模式（关闭右上角新通知弹窗）", shown.doNotDisturb),
        });
    // The taskbar buttons share this card as a 58-tall row under the auto-start switch.
    DrawGroup(cursor, L"系统与维护", {},
              {
                  ToggleRow(SettingsWindow::kHitAutoStart, L"开机自动启动 Vantreel", shown.autoStart),
                  {kButtonRowHeight, [&](float top, bool) { DrawTaskbarButtons(top); }},
              });
}

void SettingsPages::DrawAboutPage() {
    const float left = kit.cardLeft;
    const float right = kit.cardRight;
    // The program: its logo, name, version and what it is.
    const float top = 16.0f;
    // The about page uses fixed coordinates instead of a row cursor: a 104-tall card at 16, then,
    // 10 below it, a 140-tall card.
    DrawCard(top, 104);
    const D2D1_RECT_F logo = Rect(left + 18, top + 22, left + 78, top + 82);
    if (logos.Large()) {
        kit.target->DrawBitmap(logos.Large(), logo, 1.0f, D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
    } else {
        Fill(logo, 14.0f, kit.accent.Get());
        Text(L"VT", kit.title.Get(), Rect(left + 30, top + 22, left + 78, top + 82), kit.white.Get());
    }
    Text(L"Vantreel", kit.title.Get(), Rect(left + 92, top + 6, left + 188, top + 32), kit.primary.Get());
    D2D1_RECT_F pill = Rect(left + 190, top + 10, left + 248, top + 30);
    Fill(pill, 7.0f, kit.accentTint.Get());
    Text(L"v1.0.0", kit.button.Get(), pill, kit.accent.Get());
    // Clipped to its rect so a long line cannot spill past the card.
    Text(L"为 Windows 10 与 11 打造的轻量原生磨砂玻璃程序坞与顶部状态栏，启动迅速，占用极低。", kit.aboutText.Get(),
         Rect(left + 92, top + 55, right - 16, top + 98), kit.secondary.Get(), true);

    // Its features, two to a row.
    const float featuresTop = top + 104 + 10;
    DrawCard(featuresTop, 140);
    Text(L"软件特色与核心优势", kit.heading.Get(), Rect(left + 18, featuresTop + 7, right - 18, featuresTop + 25),
         kit.secondary.Get(), true);
    struct Feature {
        const wchar_t* title;
        const wchar_t* line;
    };
    constexpr Feature kFeatures[5] = {
        {L"硬件加速磨砂动效", L"GPU 硬件加速，鱼眼弹簧丝滑跟手"},
        {L"一体化顶部状态栏", L"托盘图标统一、控制中心与农历"},
        {L"智能应用启动台", L"文件夹归组、字母索引与即时搜索"},
        {L"高度自由可定制", L"开关模块、主题与透明度自由搭配"},
        {L"安全友好可还原", L"自动守护原生任务栏，隐藏可还原"},
    };
    for (int k = 0; k < 5; ++k) {
        // Features go two to a row, 214 apart and 34 down; the fifth lands alone on the left of
        // the third row and ends 130 below the card's top, inside its 140.
        float x = left + 18.0f + 214.0f * static_cast<float>(k % 2);
        float y = featuresTop + 29.0f + 34.0f * static_cast<float>(k / 2);
        if (kit.accent) {
            kit.target->FillEllipse(D2D1::Ellipse(D2D1::Point2F(x + 4, y + 9), 2.6f, 2.6f), kit.accent.Get());
        }
        Text(kFeatures[k].title, kit.featureTitle.Get(), Rect(x + 12, y, x + 206, y + 17), kit.primary.Get(), true);
        Text(kFeatures[k].line, kit.featureText.Get(), Rect(x + 12, y + 17, x + 206, y + 33), kit.secondary.Get(),
             true);
    }
}
