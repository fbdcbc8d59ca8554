#pragma once
// What the settings window draws: the sidebar, the five pages and the footer,
// for one SettingsPageState with one paint kit. Every clickable element is
// recorded as a hit item in drawing order, with where each slider's track
// lies and what a step of it paints again.

#include <d2d1.h>
#include <dwrite.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/DockConfig.h"
#include "render/HitItem.h"
#include "settings/SettingsControls.h"

struct SettingsPaintKit;
struct SettingsGroupPlace;
struct SettingsCardInsets;
class SettingsRowCursor;
class SettingsLogos;

// Everything a page's pixels follow.
struct SettingsPageState {
    DockConfig shown;  // what the pages show of the settings (SettingsWindow::Config())
    bool trayAppsHidden = false;
    int32_t section = 0;
    int32_t hoverId = 0;  // 0 when the hovered element looks as it would unhovered
    int32_t hoverIndex = 0;
    bool saveFailed = false;
    std::wstring saveRefusal;
    std::wstring saveNotice;
    bool dark = false;
    UINT width = 0;
    UINT height = 0;
    UINT dpi = 0;
    bool operator==(const SettingsPageState&) const = default;
};

// What painting a page records besides its pixels. Sliders are by id; entry 0
// is never written.
struct SettingsPageRecord {
    std::vector<HitItem> hitItems;
    std::array<D2D1_RECT_F, kSliderCount + 1> sliderTracks = {};
    std::array<D2D1_RECT_F, kSliderCount + 1> sliderRows = {};  // what a slider step paints again
};

class SettingsPages {
public:
    // A page is drawn in three parts, in this order: the sidebar, the page
    // itself and the footer.
    static constexpr int kParts = 3;

    SettingsPages(const SettingsPaintKit& kit, const SettingsPageState& state, const SettingsLogos& logos,
                  SettingsPageRecord& record)
        : kit(kit), state(state), logos(logos), record(record) {}

    void DrawAll();
    void DrawPart(int part);

private:
    // A row of a group's card: its height, and how it is drawn at its top,
    // with a divider under it unless it is the card's last.
    struct Row {
        float height;
        std::function<void(float top, bool divider)> draw;
    };
    Row ToggleRow(int32_t id, const wchar_t* label, bool on, bool inert = false);
    Row SliderRow(int32_t slider, const wchar_t* label, const wchar_t* description);
    void DrawGroup(SettingsRowCursor& cursor, const wchar_t* heading, SettingsCardInsets insets,
                   const std::vector<Row>& rows);

    void DrawSidebar();
    void DrawFooter();
    void DrawDockPage();
    void DrawAppearancePage();
    void DrawControlCenterPage();
    void DrawTopBarPage();
    void DrawAboutPage();

    void DrawCard(float top, float height);
    void DrawHeading(float y, const wchar_t* text);
    void DrawPageHeader(const wchar_t* title, const wchar_t* subtitle);
    void DrawToggleRow(float y, const wchar_t* label, bool on, bool inert, int32_t id, bool divider);
    void DrawDescribedToggleRow(float y, const wchar_t* label, const wchar_t* description, bool on, int32_t id);
    void DrawSliderRow(float y, const wchar_t* label, const std::wstring& value, const wchar_t* description, float t,
                       bool inert, int32_t slider, bool divider);
    void DrawThemeRow(float y);
    void DrawTileGrid(float y, float rowHeight, int rows);
    void DrawTaskbarButtons(float y);
    void PaintToggleSwitch(D2D1_RECT_F rect, bool on, bool inert, ID2D1Brush* onBrush, ID2D1Brush* offBrush,
                           ID2D1Brush* knobBrush);
    void PaintSectionIcon(int32_t index, float x, float y, ID2D1Brush* brush);
    void DrawButton(int32_t id, D2D1_RECT_F rect, const wchar_t* label);

    void AddHitItem(int32_t id, float left, float top, float right, float bottom, int32_t index);
    void Text(const wchar_t* text, IDWriteTextFormat* format, D2D1_RECT_F rect, ID2D1Brush* brush, bool clip = false);
    void Line(float x0, float y0, float x1, float y1, ID2D1Brush* brush, float width = 1.0f);
    void Fill(D2D1_RECT_F rect, float radius, ID2D1Brush* brush);
    bool Hovered(int32_t id, int32_t index) const { return state.hoverId == id && state.hoverIndex == index; }

    const SettingsPaintKit& kit;
    const SettingsPageState& state;
    const SettingsLogos& logos;
    SettingsPageRecord& record;
};
