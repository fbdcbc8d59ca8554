#pragma once
// The brushes and text formats of the settings window's paints: made from the
// configuration's theme with the render target and kept while both stay; and
// the size of the page they paint, with the edges of the cards on it.

#include <d2d1.h>
#include <dwrite.h>
#include <wrl/client.h>

struct SettingsPaintKit {
    using Brush = Microsoft::WRL::ComPtr<ID2D1SolidColorBrush>;
    using Format = Microsoft::WRL::ComPtr<IDWriteTextFormat>;

    ID2D1RenderTarget* target = nullptr;
    IDWriteFactory* dwrite = nullptr;
    bool dark = false;
    // In DIP. The cards start right of the sidebar and keep a margin to the
    // page's right edge.
    float pageWidth = 680.0f;
    float pageHeight = 540.0f;
    float cardLeft = 200.0f;
    float cardRight = 656.0f;

    void FitPage(float width, float height) {
        pageWidth = width;
        pageHeight = height;
        cardRight = width - 24.0f;
    }

    Brush sidebar, content, card, border, divider, primary, secondary, tertiary, accent, accentTint, hover, controlFill,
        controlHover, switchOff, knob, groove, knobShadow, white, segmentTrack, segmentSelected;
    Format title, heading, body, caption, button, aboutText, featureTitle, featureText;
};

// The twenty theme colours and eight formats; a failed one stays null.
void BuildPaintKit(SettingsPaintKit& kit, ID2D1RenderTarget* target, IDWriteFactory* dwrite, bool dark,
                   bool aboutFormats);
