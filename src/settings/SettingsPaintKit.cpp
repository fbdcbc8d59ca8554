/*
 * Fills a SettingsPaintKit from one render target and one DirectWrite factory. Each brush takes
 * its light or dark colour once, at creation, by the dark flag, so a theme change means building
 * the kit again rather than recolouring brushes. The text formats share one family and locale and
 * differ only in size, weight, alignment and wrapping; the three that only the about page uses are
 * made only when asked for. The kit keeps the target and factory as raw pointers without a
 * reference of its own, so both must outlive it.
 */
#include "settings/SettingsPaintKit.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t kFontFamily[] = L"Microsoft YaHei UI";
constexpr wchar_t kLocale[] = L"zh-CN";

D2D1_COLOR_F Rgba(float r, float g, float b, float a) { return D2D1::ColorF(r, g, b, a); }

// Both colours are passed so that each call below lists its light and dark pair side by side; only
// the one that isDark picks is created, on the given target.
void MakeBrush(ID2D1RenderTarget* target, ComPtr<ID2D1SolidColorBrush>& brush, D2D1_COLOR_F light, D2D1_COLOR_F dark,
               bool isDark) {
    target->CreateSolidColorBrush(isDark ? dark : light, &brush);
}

// On failure the format is reset to null and no alignment or wrapping is set, so a caller must
// check a format before drawing with it.
void MakeFormat(IDWriteFactory* dwrite, ComPtr<IDWriteTextFormat>& format, float size, int weight,
                DWRITE_TEXT_ALIGNMENT align, DWRITE_PARAGRAPH_ALIGNMENT paragraph, bool wrap) {
    // The weight is a plain DirectWrite weight number such as 400 or 700, cast straight to the
    // enum.
    if (FAILED(dwrite->CreateTextFormat(kFontFamily, nullptr, static_cast<DWRITE_FONT_WEIGHT>(weight),
                                        DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, size, kLocale,
                                        &format))) {
        format.Reset();
        return;
    }
    format->SetTextAlignment(align);
    format->SetParagraphAlignment(paragraph);
    format->SetWordWrapping(wrap ? DWRITE_WORD_WRAPPING_WRAP : DWRITE_WORD_WRAPPING_NO_WRAP);
}

}  // namespace

// The brushes and formats are written through ComPtr, so building again over a kit releases what
// it held before.
void BuildPaintKit(SettingsPaintKit& kit, ID2D1RenderTarget* target, IDWriteFactory* dwrite, bool dark,
                   bool aboutFormats) {
    kit.target = target;
    kit.dwrite = dwrite;
    kit.dark = dark;
    MakeBrush(target, kit.sidebar, Rgba(0.945f, 0.953f, 0.969f, 1), Rgba(0.094f, 0.102f, 0.129f, 1), dark);
    MakeBrush(target, kit.content, Rgba(0.976f, 0.980f, 0.992f, 1), Rgba(0.118f, 0.125f, 0.157f, 1), dark);
    MakeBrush(target, kit.card, Rgba(1, 1, 1, 1), Rgba(0.157f, 0.169f, 0.208f, 1), dark);
    MakeBrush(target, kit.border, Rgba(0, 0, 0, 0.08f), Rgba(1, 1, 1, 0.085f), dark);
    MakeBrush(target, kit.divider, Rgba(0, 0, 0, 0.065f), Rgba(1, 1, 1, 0.07f), dark);
    MakeBrush(target, kit.primary, Rgba(0.09f, 0.11f, 0.16f, 1), Rgba(0.95f, 0.96f, 0.99f, 1), dark);
    MakeBrush(target, kit.secondary, Rgba(0.39f, 0.43f, 0.51f, 1), Rgba(0.65f, 0.69f, 0.78f, 1), dark);
    MakeBrush(target, kit.tertiary, Rgba(0.62f, 0.65f, 0.70f, 0.8f), Rgba(0.45f, 0.48f, 0.55f, 0.7f), dark);
    // The accent is the same in both themes; only its tint's alpha differs, 0.13 in light and 0.22
    // in dark.
    MakeBrush(target, kit.accent, Rgba(0.04f, 0.52f, 1, 1), Rgba(0.04f, 0.52f, 1, 1), dark);
    MakeBrush(target, kit.accentTint, Rgba(0.04f, 0.52f, 1, 0.13f), Rgba(0.04f, 0.52f, 1, 0.22f), dark);
    MakeBrush(target, kit.hover, Rgba(0, 0, 0, 0.05f), Rgba(1, 1, 1, 0.06f), dark);
    MakeBrush(target, kit.controlFill, Rgba(0, 0, 0, 0.055f), Rgba(1, 1, 1, 0.08f), dark);
    MakeBrush(target, kit.controlHover, Rgba(0, 0, 0, 0.11f), Rgba(1, 1, 1, 0.15f), dark);
    MakeBrush(target, kit.switchOff, Rgba(0, 0, 0, 0.18f), Rgba(1, 1, 1, 0.18f), dark);
    MakeBrush(target, kit.knob, Rgba(1, 1, 1, 0.99f), Rgba(1, 1, 1, 0.99f), dark);
    MakeBrush(target, kit.groove, Rgba(0, 0, 0, 0.12f), Rgba(1, 1, 1, 0.14f), dark);
    MakeBrush(target, kit.knobShadow, Rgba(0, 0, 0, 0.24f), Rgba(0, 0, 0, 0.24f), dark);
    MakeBrush(target, kit.white, Rgba(1, 1, 1, 1), Rgba(1, 1, 1, 1), dark);
    MakeBrush(target, kit.segmentTrack, Rgba(0.925f, 0.935f, 0.955f, 1), Rgba(0.08f, 0.09f, 0.11f, 0.9f), dark);
    MakeBrush(target, kit.segmentSelected, Rgba(1, 1, 1, 1), Rgba(0.24f, 0.26f, 0.31f, 1), dark);

    // Every format except button is leading-aligned, and every one except aboutText is vertically
    // centred and unwrapped, so text given a rect sits on the rect's middle line and long text
    // runs on instead of breaking.
    const auto lead = DWRITE_TEXT_ALIGNMENT_LEADING;
    const auto centre = DWRITE_PARAGRAPH_ALIGNMENT_CENTER;
    MakeFormat(dwrite, kit.title, 20.0f, 700, lead, centre, false);
    MakeFormat(dwrite, kit.heading, 12.5f, 600, lead, centre, false);
    MakeFormat(dwrite, kit.body, 13.5f, 500, lead, centre, false);
    MakeFormat(dwrite, kit.caption, 11.8f, 400, lead, centre, false);
    MakeFormat(dwrite, kit.button, 12.2f, 600, DWRITE_TEXT_ALIGNMENT_CENTER, centre, false);
    // When aboutFormats is false, these three keep whatever the kit held before, so the about page
    // should be drawn only with a kit that was built with them.
    if (aboutFormats) {
        // aboutText is the only format that wraps and sits at the top of its box, for paragraphs
        // of several lines.
        MakeFormat(dwrite, kit.aboutText, 11.5f, 400, lead, DWRITE_PARAGRAPH_ALIGNMENT_NEAR, true);
        MakeFormat(dwrite, kit.featureTitle, 12.2f, 600, lead, centre, false);
        MakeFormat(dwrite, kit.featureText, 10.6f, 400, lead, centre, false);
    }
}
