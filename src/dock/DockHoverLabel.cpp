/*
 * Draws the label bubble shown above a hovered dock item and shows it through one sprite inside a
 * container visual. Show looks the label up in the surface cache by text, scale and theme, paints
 * it through Paint on a miss and places the container; WarmNext paints labels ahead of use, one
 * per call. Build must run before Show or WarmNext, and Clear releases the visuals and the cache
 * so Build is needed again.
 */
#include "dock/DockHoverLabel.h"

#include <algorithm>
#include <cmath>

namespace {

D2D1_ROUNDED_RECT Rounded(float left, float top, float right, float bottom, float radius) {
    return D2D1::RoundedRect(D2D1::RectF(left, top, right, bottom), radius, radius);
}

// Paints a translucent fill, a dark outer edge and a light inner ring, then the text twice, a
// shadow pass 0.7 * s lower under the main pass; the text origin of 12 * s, 6 * s matches the
// padding Paint adds to the surface size.
void DrawLabelBubble(ID2D1DeviceContext* context, IDWriteTextLayout* textLayout, float w, float h, float s, bool dark) {
    context->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    float radius = 0.42f * h;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
    // Without a brush the bubble stays undrawn; every color below reuses this one brush.
    if (FAILED(context->CreateSolidColorBrush(D2D1::ColorF(0, 0, 0, 0), &brush))) return;
    auto color = [&](float r, float g, float b, float a) { brush->SetColor(D2D1::ColorF(r, g, b, a)); };
    // Insetting by half a pixel puts the 1-pixel stroke on pixel centres so it is not clipped at
    // the surface edge.
    D2D1_ROUNDED_RECT outer = Rounded(0.5f, 0.5f, w - 0.5f, h - 0.5f, radius);
    dark ? color(0.10f, 0.12f, 0.18f, 0.78f) : color(0.98f, 0.99f, 1.0f, 0.86f);
    context->FillRoundedRectangle(outer, brush.Get());
    dark ? color(0, 0, 0, 0.38f) : color(0, 0, 0, 0.14f);
    context->DrawRoundedRectangle(outer, brush.Get(), 1.0f);
    dark ? color(1, 1, 1, 0.34f) : color(1, 1, 1, 0.90f);
    // The inner ring's radius is the outer one less its inset, but never below 2.
    context->DrawRoundedRectangle(Rounded(1.4f, 1.4f, w - 1.4f, h - 1.4f, std::max(2.0f, radius - 0.9f)), brush.Get(),
                                  1.2f);
    dark ? color(0, 0, 0, 0.45f) : color(1, 1, 1, 0.55f);
    context->DrawTextLayout(D2D1::Point2F(12.0f * s, 6.0f * s + 0.7f * s), textLayout, brush.Get());
    dark ? color(0.97f, 0.98f, 1.0f, 1.0f) : color(0.06f, 0.08f, 0.12f, 1.0f);
    context->DrawTextLayout(D2D1::Point2F(12.0f * s, 6.0f * s), textLayout, brush.Get());
}

}  // namespace

void DockHoverLabel::Build(const comp::Compositor& compositor) {
    root = compositor.CreateContainerVisual();
    sprite_ = compositor.CreateSpriteVisual();
    root.Children().InsertAtTop(sprite_);
    // The label starts invisible; Show places it but does not change its opacity.
    root.Opacity(0.0f);
}

void DockHoverLabel::ShowSurface() {
    sprite_.Brush(composition->compositor.CreateSurfaceBrush(surface_));
    sprite_.Size(surface_.Size());
    root.Size(surface_.Size());
}

void DockHoverLabel::Show(const std::wstring& label, const DockItemLayout& slot, float screenWidth, float s,
                          bool dark) {
    // A new label or a missing surface goes to the cache first; the same label with a surface in
    // hand skips the look-up.
    if (label != text || !surface_) {
        text = label;
        surface_ = surfaces.Find(label, s, dark);
        if (surface_) ShowSurface();
    }
    // On a cache miss the label is painted, and Paint adds it to the cache.
    if (!surface_) {
        surface_ = Paint(label, s, dark);
        if (surface_) ShowSurface();
    }
    // When painting fails too the container is not moved.
    if (!surface_) return;
    comp::Vector2 size = root.Size();
    // Centred over the slot in pixels, then held 8 * s from both screen edges; the left bound is
    // applied last, so it wins for a label wider than the screen.
    float x = s * slot.centerX - size.x / 2.0f;
    x = std::min(x, s * screenWidth - size.x - 8.0f * s);
    x = std::max(x, 8.0f * s);
    // Sits 10 * s above the slot's top but no higher than 4 * s; with s = 1, centerY 1000, size 48
    // and height 30: 976 - 30 - 10 = 936.
    float y = std::max(4.0f * s, s * (slot.centerY - slot.size / 2.0f) - size.y - 10.0f * s);
    root.Offset({x, y, 0.0f});
}

comp::CompositionDrawingSurface DockHoverLabel::Paint(const std::wstring& label, float s, bool dark) {
    IDWriteFactory* dwrite = graphics->dwriteFactory.Get();
    Microsoft::WRL::ComPtr<IDWriteTextFormat> format;
    Microsoft::WRL::ComPtr<IDWriteTextLayout> textLayout;
    // A missing factory or a failed format or layout gives an empty surface, which Show and
    // WarmNext take as failure.
    if (!dwrite ||
        FAILED(dwrite->CreateTextFormat(L"Microsoft YaHei UI", nullptr, DWRITE_FONT_WEIGHT_SEMI_BOLD,
                                        DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 12.5f * s, L"zh-CN",
                                        &format)) ||
        FAILED(dwrite->CreateTextLayout(label.c_str(), static_cast<UINT32>(label.size()), format.Get(), 400.0f * s,
                                        40.0f * s, &textLayout))) {
        return comp::CompositionDrawingSurface(nullptr);
    }
    DWRITE_TEXT_METRICS metrics = {};
    textLayout->GetMetrics(&metrics);
    // Padding is 12 * s on each side and 6 * s above and below; with s = 1.5 and text 60 wide the
    // surface is 36 + 60 = 96 wide.
    const int width = static_cast<int>(std::lround(24.0f * s + metrics.width));
    const int height = static_cast<int>(std::lround(12.0f * s + metrics.height));
    comp::CompositionDrawingSurface surface = composition->CreateDrawingSurface(width, height);
    if (!surface) return surface;
    composition->Paint(surface, [&](ID2D1DeviceContext* context) {
        DrawLabelBubble(context, textLayout.Get(), static_cast<float>(width), static_cast<float>(height), s, dark);
    });
    // Cached so later Show and WarmNext calls find it without painting again.
    surfaces.Add(label, s, dark, surface);
    return surface;
}

bool DockHoverLabel::WarmNext(const std::vector<DockItem>& items, float scale, bool dark) {
    if (!root) return false;
    // A full cache stops it: warming more would only push out what it warmed.
    if (surfaces.Size() >= LabelSurfaceCache::kCapacity) return false;
    for (const DockItem& item : items) {
        if (item.kind == DockItemKind::Separator || item.label.empty()) continue;
        if (surfaces.Contains(item.label, scale, dark)) continue;
        // Paints at most one missing label per call and reports whether it did, so each call costs
        // at most one paint; separators and blank labels are never painted.
        return static_cast<bool>(Paint(item.label, scale, dark));
    }
    return false;
}

void DockHoverLabel::Clear() {
    text.clear();
    surface_ = nullptr;
    // After Clear, Build must run again before Show.
    surfaces.Clear();
    sprite_ = nullptr;
    root = nullptr;
}
