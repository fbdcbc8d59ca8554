/*
 * Places the panel's recorded texts from a cache of painted pieces. Each run gets a pixel box with
 * a margin and a key string covering everything its pixels depend on. The host's painted-pixel
 * cache returns the piece for that key, painting it with DrawPopoverTextRun only when it is not
 * yet kept, and the piece is blended onto the frame at the box. Ticking texts are first split into
 * one run per character, so each digit becomes a piece reused across seconds. The caller's changed
 * rectangle grows to cover what was placed.
 */
#include "topbar/PopoverTextRun.h"

#include <wrl/client.h>

#include <algorithm>
#include <bit>
#include <cmath>

#include "render/CompositionHost.h"
#include "render/raster/Blend.h"
#include "topbar/PopoverDrawing.h"

namespace {

// Floats enter the key by their exact bit pattern, so values that differ only in the last bit, or
// 0.0 and -0.0, give different keys.
std::wstring Bits(float value) { return std::to_wstring(std::bit_cast<uint32_t>(value)) + L"|"; }

// An empty rectangle counts as nothing, so a `changed` that starts empty becomes the first box
// unchanged.
raster::Rect Union(const raster::Rect& a, const raster::Rect& b) {
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.Right(), b.Right()) - x, std::max(a.Bottom(), b.Bottom()) - y};
}

}  // namespace

raster::Rect PopoverTextRunBox(const PopoverTextRun& run, float scale) {
    // Worked example: at scale 1.5 the margin is ceil(6.0) + 1 = 7 pixels. A rect running from
    // 10.2 to 50.7 across then gives x0 = 3 and x1 = 58, so the box is 55 pixels wide.
    const int margin = static_cast<int>(std::ceil(4.0f * scale)) + 1;
    const int x0 = static_cast<int>(std::floor(run.rect.left)) - margin;
    const int y0 = static_cast<int>(std::floor(run.rect.top)) - margin;
    const int x1 = static_cast<int>(std::ceil(run.rect.right)) + margin;
    const int y1 = static_cast<int>(std::ceil(run.rect.bottom)) + margin;
    return {x0, y0, x1 - x0, y1 - y0};
}

// The rectangle enters the key as its offset from the box, which is its fractional position plus
// the margin. The same text placed elsewhere on the panel at the same fraction of a pixel
// therefore reuses the piece.
std::wstring PopoverTextRunKey(const PopoverTextRun& run, const raster::Rect& box) {
    std::wstring key = L"popover|";
    if (run.format) {
        WCHAR family[64] = {};
        run.format->GetFontFamilyName(family, 64);
        key += family;
        key += L"|" + Bits(run.format->GetFontSize()) + std::to_wstring(run.format->GetFontWeight()) + L"|";
    }
    key += std::to_wstring(static_cast<int>(run.alignment)) + L"|";
    for (float value : {run.color.r, run.color.g, run.color.b, run.color.a}) key += Bits(value);
    // The rectangle as seen from the box: where the text falls within its pixels.
    for (float value : {run.rect.left - static_cast<float>(box.x), run.rect.top - static_cast<float>(box.y),
                        run.rect.right - run.rect.left, run.rect.bottom - run.rect.top}) {
        key += Bits(value);
    }
    key += std::to_wstring(box.width) + L"x" + std::to_wstring(box.height) + L"|" + run.text;
    return key;
}

void DrawPopoverTextRun(ID2D1DeviceContext* context, const PopoverTextRun& run, const raster::Rect& box) {
    if (!context || !run.format) return;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
    // The brush is made on the piece's own context each time, since the run carries only a colour.
    if (FAILED(context->CreateSolidColorBrush(run.color, &brush))) return;
    D2D1_MATRIX_3X2_F origin;
    context->GetTransform(&origin);
    // The translation is applied before the existing transform, so the box's top left lands at the
    // piece's origin while run.rect stays in surface pixels. For example, a box at (3, 4) moves a
    // run at (10.2, 11) to (7.2, 7).
    context->SetTransform(D2D1::Matrix3x2F::Translation(-static_cast<float>(box.x), -static_cast<float>(box.y)) *
                          origin);
    // Grayscale rather than ClearType coverage, as the piece is blended over other pixels
    // afterwards.
    context->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    SetPopoverTextAlign(run.format, run.alignment);
    context->DrawText(run.text.c_str(), static_cast<UINT32>(run.text.size()), run.format, run.rect, brush.Get());
    // Restores the transform found on entry, so the context is left as it was.
    context->SetTransform(origin);
}

std::vector<PopoverTextRun> SplitPopoverTextRun(const PopoverTextRun& run, IDWriteFactory* factory) {
    Microsoft::WRL::ComPtr<IDWriteTextLayout> layout;
    const float width = run.rect.right - run.rect.left, height = run.rect.bottom - run.rect.top;
    // The layout takes its alignment from the format, so it is set first. Each character then sits
    // where the whole line drew it.
    if (factory && run.format) SetPopoverTextAlign(run.format, run.alignment);
    // With no factory or format, an empty rectangle, or a failed layout, the run comes back whole
    // and unsplit.
    if (!factory || !run.format || width <= 0.0f || height <= 0.0f ||
        FAILED(factory->CreateTextLayout(run.text.c_str(), static_cast<UINT32>(run.text.size()), run.format, width,
                                         height, &layout))) {
        return {run};
    }
    std::vector<PopoverTextRun> glyphs;
    for (UINT32 i = 0; i < run.text.size(); ++i) {
        float x = 0.0f, y = 0.0f;
        DWRITE_HIT_TEST_METRICS metrics = {};
        // A failed hit test on any character abandons the split and returns the whole run, so no
        // line is drawn half split.
        if (FAILED(layout->HitTestTextPosition(i, FALSE, &x, &y, &metrics))) return {run};
        // Spaces leave no glyph run, but they are still hit-tested, so a failure on one still
        // aborts the split.
        if (run.text[i] == L' ') continue;
        // Room past the advance, so the lone character is never trimmed.
        const float left = run.rect.left + metrics.left;
        // Half the line height is added past the character's width. For example, a run 20 pixels
        // high gains 10 pixels on the right.
        const float right = left + metrics.width + height / 2;
        // Each glyph is leading-aligned because its rectangle already starts at the character's
        // laid-out position; a centred or trailing alignment would shift it within the narrow
        // rectangle.
        glyphs.push_back({run.text.substr(i, 1),
                          run.format,
                          DWRITE_TEXT_ALIGNMENT_LEADING,
                          {left, run.rect.top, right, run.rect.bottom},
                          run.color});
    }
    return glyphs;
}

bool PlacePopoverTextRuns(CompositionHost& host, float scale, raster::Image& frame,
                          const std::vector<PopoverTextRun>& runs, raster::Rect& changed) {
    const raster::Rect bounds = {0, 0, frame.Width(), frame.Height()};
    for (const PopoverTextRun& run : runs) {
        const raster::Rect box = PopoverTextRunBox(run, scale);
        const raster::Rect shown = raster::Intersect(box, bounds);
        // A run whose box lies wholly outside the frame is skipped and adds nothing to `changed`.
        if (shown.IsEmpty()) continue;
        const raster::Image* piece =
            host.paintedPixels.Get(host, PopoverTextRunKey(run, box), box.width, box.height,
                                   [&](ID2D1DeviceContext* context) { DrawPopoverTextRun(context, run, box); });
        // A piece that cannot be painted stops the placing at once. Runs blended before it stay on
        // the frame, and `changed` already covers them.
        if (!piece) return false;
        raster::DrawImage(frame.View(), piece->View(), box.x, box.y);
        // Only the part of the box on the frame is added to `changed`.
        changed = Union(changed, shown);
    }
    return true;
}

bool PlacePopoverTickingTexts(CompositionHost& host, IDWriteFactory* factory, float scale, raster::Image& frame,
                              const std::vector<PopoverTextRun>& ticking, raster::Rect& changed) {
    const raster::Rect bounds = {0, 0, frame.Width(), frame.Height()};
    std::vector<PopoverTextRun> glyphs;
    for (const PopoverTextRun& run : ticking) {
        // All the run may reach, whatever its characters were before.
        changed = Union(changed, raster::Intersect(PopoverTextRunBox(run, scale), bounds));
        for (PopoverTextRun& glyph : SplitPopoverTextRun(run, factory)) glyphs.push_back(std::move(glyph));
    }
    return PlacePopoverTextRuns(host, scale, frame, glyphs, changed);
}
