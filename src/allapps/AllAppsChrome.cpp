// Everything of the panel that is not a tile or the search field (which has a
// surface of its own, AllAppsSearchField): tabs or folder header, close,
// separator, power and footer buttons, the empty-state text, the page dots and
// the letter index bar.
#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numeric>

#include "allapps/AllAppsChromeStyle.h"
#include "allapps/AllAppsGeometry.h"
#include "allapps/AllAppsPaint.h"
#include "allapps/AllAppsPieces.h"
#include "allapps/AllAppsWindow.h"
#include "platform/Log.h"
#include "render/CompositionHost.h"
#include "render/GraphicsDevice.h"
#include "render/TextCoverage.h"
#include "render/raster/Coverage.h"

using Microsoft::WRL::ComPtr;
using namespace launcher_chrome;

namespace {

// One label for each of the eight tabs PaintChrome draws, indexed by tab number; the selected
// index (categoryTab, or kAllAppsTabHidden in the hidden view) picks the label that gets the
// accent fill.
const wchar_t* const kTabLabels[8] = {L"全部", L"办公", L"社交", L"媒体", L"开发", L"游戏", L"其他", L"已隐藏"};

// Strokes the open ring of the power symbol: a circle of radius 7.7 DIP about (cx, cy), swept from
// -60° to 240°. With y growing downward, the 60° gap is centred on -90°, straight above the
// centre, where PaintChrome draws its separate vertical bar.
void DrawPowerArc(ID2D1DeviceContext* context, ID2D1Factory1* factory, float cx, float cy, Rgba color) {
    // Without a factory no geometry can be built, so the symbol is left with its bar alone.
    if (!factory) return;
    constexpr float kRadius = 7.7f;
    constexpr float kPi = 3.14159265f;
    // Maps an angle in degrees to a point on the ring. For example, at(0) is (cx + 7.7, cy) and
    // at(90) is (cx, cy + 7.7), below the centre.
    auto at = [&](float degrees) {
        const float a = degrees * kPi / 180.0f;
        return D2D1::Point2F(cx + kRadius * std::cos(a), cy + kRadius * std::sin(a));
    };
    ComPtr<ID2D1PathGeometry> path;
    ComPtr<ID2D1GeometrySink> sink;
    // A failure in either step leaves the ring undrawn rather than half built.
    if (FAILED(factory->CreatePathGeometry(&path)) || FAILED(path->Open(&sink))) return;
    // Short line segments rather than an arc segment: some Direct2D
    // implementations draw arc segments as straight lines.
    constexpr int kSegments = 40;
    sink->BeginFigure(at(-60.0f), D2D1_FIGURE_BEGIN_HOLLOW);
    // Forty steps of 300/40 = 7.5° each: i = 1 reaches -52.5° and i = 40 ends at 240°.
    for (int i = 1; i <= kSegments; ++i) sink->AddLine(at(-60.0f + 300.0f * static_cast<float>(i) / kSegments));
    // An open end keeps the gap; a closed figure would draw a chord from 240° back to -60°.
    sink->EndFigure(D2D1_FIGURE_END_OPEN);
    if (FAILED(sink->Close())) return;
    ComPtr<ID2D1SolidColorBrush> brush;
    // If the brush cannot be made, it stays null and nothing is stroked. The 2.1 DIP width is the
    // same as the bar's.
    context->CreateSolidColorBrush(ToColor(color), &brush);
    if (brush) context->DrawGeometry(path.Get(), brush.Get(), 2.1f);
}

// Returns the index into kEmptyMessages, or -1 when any entry is visible and no text should show.
// Outside the hidden view it is 0 whatever the search holds. In the hidden view it is 1 for an
// empty search and 2 otherwise; for example, a hidden-view search with no matches gives 2.
int EmptyMessageOf(bool anyShown, bool hiddenView, bool searchEmpty) {
    if (anyShown) return -1;
    return !hiddenView ? 0 : searchEmpty ? 1 : 2;
}

// Indexed by EmptyMessageOf's results 0 to 2.
const wchar_t* const kEmptyMessages[3] = {L"未找到匹配的应用", L"暂无已隐藏的应用", L"未找到匹配的已隐藏应用"};

// The empty-state text stands centred over the grid, between these (content DIP).
constexpr float kEmptyTop = 100.0f;
// This is the same height above the panel's bottom as the separator PaintChrome draws at h - 52,
// so the text centres in the space above it.
constexpr float kEmptyBottomMargin = 52.0f;
// Half the height of the band the text is painted into, on each side of its middle.
constexpr float kEmptyHalfLine = 16.0f;

}  // namespace

// Shows, hides or repaints the empty-state text on its own sprite. The pixels are cached under a
// key, so a repeat of the same state skips drawing.
void AllAppsWindow::RedrawEmptyMessage() {
    if (!composition || !emptyView.sprite || !device || !device->dwriteFactory) return;
    try {
        const int message = EmptyMessageOf(!visibleEntries.empty(), hiddenView, searchText.empty());
        if (message < 0) {
            emptyView.sprite.IsVisible(false);
            return;
        }
        // A band of whole pixels around the text's line, so that it is set
        // exactly where it would stand on the chrome.
        const float middle = (kEmptyTop + panelHeight - kEmptyBottomMargin) / 2.0f;
        // The top is floored and the bottom ceiled, so the band covers whole pixels. At scale 1.5
        // with middle 324, top = floor(308 × 1.5) = 462 and bottom = ceil(340 × 1.5) = 510, a
        // height of 48 px.
        const LONG top = static_cast<LONG>(std::floor((middle - kEmptyHalfLine) * scale));
        const SIZE px = {RoundPx(panelWidth * scale),
                         static_cast<LONG>(std::ceil((middle + kEmptyHalfLine) * scale)) - top};
        if (px.cx <= 0 || px.cy <= 0) return;
        // Kept so that a surface replaced by FitOrKeep is noticed: a new surface is blank and must
        // be painted even when the key is unchanged.
        const comp::CompositionDrawingSurface before = emptyView.surface;
        // If the surface cannot be fitted, the sprite is left as it was.
        if (!emptyView.FitOrKeep(*composition, px.cx, px.cy)) return;
        const float inset = kAllAppsInsetDip * scale;
        // The inset is given in DIP and converted here; top is already in pixels.
        emptyView.sprite.Offset({inset, inset + static_cast<float>(top), 0.0f});
        emptyView.sprite.Size({static_cast<float>(px.cx), static_cast<float>(px.cy)});
        const bool dark = GlassDark();
        wchar_t key[128];
        // The key holds every input of the picture. %a prints the floats exactly, so sizes that
        // differ only in their last bits get different keys.
        swprintf(key, 128, L"launcher empty|%d|%a|%a|%a|%ldx%ld|%d", message, static_cast<double>(panelWidth),
                 static_cast<double>(panelHeight), static_cast<double>(scale), px.cx, px.cy, dark ? 1 : 0);
        if (key != emptyPaintedKey || emptyView.surface != before) {
            // Cleared first, so a failed paint records no key and the next call tries again.
            emptyPaintedKey.clear();
            const raster::Image* pixels =
                composition->paintedPixels.Get(*composition, key, px.cx, px.cy, [&](ID2D1DeviceContext* context) {
                    D2D1_MATRIX_3X2_F current;
                    context->GetTransform(&current);
                    // Shifts drawing up by the band's top, so a box given in whole-panel DIP lands
                    // inside the band's own pixels.
                    context->SetTransform(current * D2D1::Matrix3x2F::Translation(0.0f, -static_cast<float>(top)));
                    ScaledTransform scaled(context, scale);
                    context->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
                    ComPtr<IDWriteTextFormat> format =
                        MakeLauncherFormat(device->dwriteFactory.Get(), DWRITE_FONT_WEIGHT_SEMI_BOLD, 12.5f);
                    // The same box whose vertical middle was used to place the band, so the
                    // centred line falls inside it.
                    DrawCenteredText(context, format.Get(), kEmptyMessages[message],
                                     Box(0, kEmptyTop, panelWidth, panelHeight - kEmptyBottomMargin),
                                     PaletteFor(dark).secondary);
                });
            // The key is recorded only once pixels were obtained and copied onto the surface.
            if (pixels && composition->PaintPixels(emptyView.surface, *pixels)) emptyPaintedKey = key;
        }
        emptyView.sprite.IsVisible(true);
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::RedrawEmptyMessage winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

// The search field and empty text are redrawn first, so they update even when the chrome itself
// returns early below.
void AllAppsWindow::RedrawChrome() {
    RedrawSearchField();
    RedrawEmptyMessage();
    if (!composition || !chromeView.sprite || !device) return;
    try {
        // The chrome surface spans the whole panel.
        const SIZE px = {RoundPx(panelWidth * scale), RoundPx(panelHeight * scale)};
        if (px.cx <= 0 || px.cy <= 0) return;
        const comp::CompositionDrawingSurface before = chromeView.surface;
        if (!chromeView.FitOrKeep(*composition, px.cx, px.cy)) return;
        // The factory is checked after fitting, so the surface is sized even when no text can be
        // drawn.
        if (!device->dwriteFactory) return;
        const bool dark = GlassDark();
        // The look gathers every state PaintChrome reads. An equal look on the same surface means
        // the pixels are already right.
        ChromeLook look;
        look.painted = true;
        look.width = px.cx;
        look.height = px.cy;
        look.scale = scale;
        look.dark = dark;
        // The hidden view overrides the category tab, as it does in PaintChrome.
        look.tab = hiddenView ? kAllAppsTabHidden : categoryTab;
        look.hoveredTab = hoveredTab;
        look.hoveredFooter = hoveredFooter;
        look.closeHovered = closeHovered;
        look.backHovered = backHovered;
        look.powerHovered = powerHovered;
        look.restoreAllHovered = restoreAllHovered;
        // Mirrors the condition under which PaintChrome draws the restore-all button.
        look.restoreAllShown = hiddenView && !openFolder && !hiddenKeys.empty();
        look.folder = openFolder;
        // The count is kept only in the folder view, where the title shows it; elsewhere it stays
        // 0, so list changes do not force a repaint.
        look.folderCount = openFolder ? visibleEntries.size() : 0;
        if (look == chromeLook && chromeView.surface == before) return;
        // Reset before painting, so a failed or throwing paint leaves no look recorded and the
        // next call repaints.
        chromeLook = ChromeLook();
        if (composition->Paint(chromeView.surface,
                               [&](ID2D1DeviceContext* context) { PaintChrome(context, px.cx, px.cy, dark); })) {
            chromeLook = look;
        }
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::RedrawChrome winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

// The dots are hidden when there is one page or none.
void AllAppsWindow::RedrawPageDots() {
    if (!composition || !pageDotsView.sprite) return;
    try {
        if (pageCount <= 1) {
            pageDotsView.sprite.IsVisible(false);
            return;
        }
        pageDotsView.sprite.IsVisible(true);
        // A fixed strip of 260 × 18 DIP, held to at least 32 × 12 pixels.
        const SIZE px = {std::max(RoundPx(260.0f * scale), 32), std::max(RoundPx(18.0f * scale), 12)};
        const comp::CompositionDrawingSurface before = pageDotsView.surface;
        if (!pageDotsView.FitOrKeep(*composition, px.cx, px.cy)) {
            return;
        }
        const bool dark = GlassDark();
        // Page and pageCount are part of the look, so a page turn always repaints.
        const PageDotsLook look{true, px.cx, px.cy, scale, dark, page, pageCount};
        if (look == pageDotsLook && pageDotsView.surface == before) return;
        pageDotsLook = PageDotsLook();
        // A page turn shows dots never drawn before: worked out as coverage,
        // they cost no Direct2D draw.
        if (composition->PaintPixels(pageDotsView.surface, PaintPageDots(look))) pageDotsLook = look;
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::RedrawPageDots winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

// The bar is hidden with fewer than two letters, since there is nothing to choose between.
void AllAppsWindow::RedrawIndexBar() {
    if (!composition || !indexBarView.sprite || !device) return;
    try {
        if (indexLetters.size() < 2) {
            indexBarView.sprite.IsVisible(false);
            return;
        }
        indexBarView.sprite.IsVisible(true);
        // Panel-wide and 54 DIP tall, held to at least 64 × 32 pixels; PaintIndexBar draws the bar
        // itself between 28 and 54 DIP.
        const SIZE px = {std::max(RoundPx(panelWidth * scale), 64), std::max(RoundPx(54.0f * scale), 32)};
        const comp::CompositionDrawingSurface before = indexBarView.surface;
        if (!indexBarView.FitOrKeep(*composition, px.cx, px.cy)) {
            return;
        }
        if (!device->dwriteFactory) return;
        const bool dark = GlassDark();
        // Per-letter scales and lifts are part of the look, so each animation frame with new
        // values differs and repaints.
        IndexBarLook look{true,         px.cx,        px.cy,       scale,       dark,
                          indexLetters, letterScales, letterLifts, indexLetter, hoveredLetter};
        if (look == indexBarLook && indexBarView.surface == before) return;
        indexBarLook = IndexBarLook();
        // A bar at rest comes back with the searches that find the same
        // letters: it is kept once made. Magnified letters are made as they
        // move; neither needs a drawing pass.
        const bool atRest = std::all_of(letterScales.begin(), letterScales.end(), [](float v) { return v == 1.0f; }) &&
                            std::all_of(letterLifts.begin(), letterLifts.end(), [](float v) { return v == 0.0f; });
        bool painted = false;
        if (atRest) {
            // The cache key for a bar at rest: size, scale, theme, selection and hover, followed
            // by the letters themselves, appended after this head.
            wchar_t head[96];
            swprintf(head, 96, L"launcher letters|%a|%a|%ldx%ld|%d|%u|%d|", static_cast<double>(panelWidth),
                     static_cast<double>(scale), px.cx, px.cy, dark ? 1 : 0, static_cast<unsigned>(indexLetter),
                     hoveredLetter);
            const std::wstring key = head + std::wstring(indexLetters.begin(), indexLetters.end());
            // A bar already made is reused. Otherwise Keep stores the new image and returns the
            // pointer that is painted.
            const raster::Image* pixels = composition->paintedPixels.Find(key);
            if (!pixels)
                pixels =
                    composition->paintedPixels.Keep(key, PaintIndexBar(device->dwriteFactory.Get(), look, panelWidth));
            painted = composition->PaintPixels(indexBarView.surface, *pixels);
        } else {
            // Animated frames are painted fresh and never stored, since their scales change from
            // frame to frame.
            painted = composition->PaintPixels(indexBarView.surface,
                                               PaintIndexBar(device->dwriteFactory.Get(), look, panelWidth));
        }
        // The look is recorded only when the pixels reached the surface.
        if (painted) indexBarLook = std::move(look);
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::RedrawIndexBar winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

// Draws in panel DIP, and ScaledTransform maps these to pixels. The pixel size arguments go
// unused; the layout follows panelWidth and panelHeight.
void AllAppsWindow::PaintChrome(ID2D1DeviceContext* context, int, int, bool dark) {
    IDWriteFactory* factory = device ? device->dwriteFactory.Get() : nullptr;
    if (!factory) return;
    const ChromePalette p = PaletteFor(dark);
    const float w = panelWidth;
    const float h = panelHeight;
    // One device pixel expressed in DIP, so the separator stays a hairline; at scale 2 it is 0.5
    // DIP.
    const float onePx = 1.0f / scale;
    ScaledTransform scaled(context, scale);
    context->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);

    ComPtr<IDWriteTextFormat> tabFormat = MakeLauncherFormat(factory, DWRITE_FONT_WEIGHT_SEMI_BOLD, 12.0f);
    if (!openFolder) {
        const TabLayout tabs = TabsFor(w);
        const int selected = hiddenView ? kAllAppsTabHidden : categoryTab;
        for (int i = 0; i < 8; ++i) {
            const float left = TabLeft(tabs, i);
            const D2D1_RECT_F box = Box(left, 62, left + tabs.width, 90);
            // The selected tab gets an accent fill with no outline. The others get the control
            // fill, or the hover fill when hovered, with a 0.8 DIP outline.
            if (i == selected) {
                FillRoundRect(context, box, 13.44f, kAccent);
                DrawCenteredText(context, tabFormat.Get(), kTabLabels[i], box, kOnAccent);
            } else {
                FillRoundRect(context, box, 13.44f, hoveredTab == i ? p.hover : p.control);
                StrokeRoundRect(context, box, 13.44f, p.controlStroke, 0.8f);
                DrawCenteredText(context, tabFormat.Get(), kTabLabels[i], box, p.primary);
            }
        }
    } else {
        // In a folder, the tab row gives way to a back button at 28–104 DIP and a title centred
        // between 114 and w - 114.
        const D2D1_RECT_F back = Box(28, 62, 104, 90);
        FillRoundRect(context, back, 13.44f, backHovered ? p.hover : p.control);
        StrokeRoundRect(context, back, 13.44f, p.controlStroke, 0.8f);
        DrawCenteredText(context, tabFormat.Get(), L"\u2039 返回", back, p.primary);
        // The count comes from visibleEntries, the same value RedrawChrome puts in folderCount.
        const std::wstring title = openFolder->name + L"\uFF08" + std::to_wstring(visibleEntries.size()) + L" 项）";
        DrawCenteredText(context, tabFormat.Get(), title, Box(114, 62, w - 114, 90), p.primary);
    }

    // The close box spans w-50..w-12 by 12..42, and its centre (w - 31, 27) is where the cross is
    // drawn.
    if (closeHovered) FillRoundRect(context, Box(w - 50, 12, w - 12, 42), 8.0f, kCloseHover);
    DrawCross(context, w - 31.0f, 27.0f, 5.5f, closeHovered ? kCrossOnCloseHover : p.primary, 1.6f);

    DrawLine(context, 20.0f, h - 52.0f, w - 20.0f, h - 52.0f, p.separator, onePx);

    // The power button is centred at (w/2, h - 26), below the separator; its hover circle has a
    // radius of 17.5 DIP.
    if (powerHovered) FillCircle(context, w / 2.0f, h - 26.0f, 17.5f, p.hover);
    const Rgba powerColor = powerHovered ? kAccent : p.primary;
    DrawPowerArc(context, device->d2dFactory.Get(), w / 2.0f, h - 26.0f, powerColor);
    // The bar runs from 10.4 DIP above the centre, beyond the ring's 7.7 DIP radius and through
    // its gap, to just below the centre.
    DrawLine(context, w / 2.0f, h - 36.4f, w / 2.0f, h - 25.7f, powerColor, 2.1f);

    ComPtr<IDWriteTextFormat> footerFormat = MakeLauncherFormat(factory, DWRITE_FONT_WEIGHT_SEMI_BOLD, 12.5f);
    const wchar_t* footerLabels[2] = {L"系统设置", L"任务管理器"};
    // Both buttons are 132 DIP wide. The right one starts at w - 156, so it ends 24 DIP from the
    // right edge, mirroring the left one's 24 DIP margin.
    const float footerLeft[2] = {24.0f, w - 156.0f};
    for (int i = 0; i < 2; ++i) {
        const D2D1_RECT_F box = Box(footerLeft[i], h - 42, footerLeft[i] + 132, h - 10);
        FillRoundRect(context, box, 8.0f, hoveredFooter == i ? p.hover : p.control);
        DrawCenteredText(context, footerFormat.Get(), footerLabels[i], box, p.primary);
    }

    if (hiddenView && !openFolder && !hiddenKeys.empty()) {
        const D2D1_RECT_F box = Box(w / 2 + 29.5f, h - 42, w / 2 + 145.5f, h - 10);
        FillRoundRect(context, box, 8.0f, restoreAllHovered ? kAccentHover : kAccent);
        DrawCenteredText(context, footerFormat.Get(), L"全部恢复", box, kOnAccent);
    }
}

// Builds the dots straight into pixels: the look's width and height are pixel sizes, and the dots
// sit on the strip's vertical middle.
raster::Image PaintPageDots(const PageDotsLook& look) {
    const int pixelWidth = look.width;
    const int pixelHeight = look.height;
    const float scale = look.scale;
    const bool dark = look.dark;
    const int page = look.page;
    raster::Image pixels(pixelWidth, pixelHeight);
    const int n = look.pageCount;
    const float cy = static_cast<float>(pixelHeight) / 2.0f;
    for (int i = 0; i < n; ++i) {
        const float cx = PageDotCenterX(i, n, pixelWidth, scale);
        const bool current = i == page;
        // The current dot is more opaque and accented in the light theme. It is also larger:
        // radius 3.5 against 2.6 DIP, so at scale 2 the diameters are 14 and 10.4 px.
        const Rgba color = current ? Pick(dark, {1, 1, 1, 0.96f}, {0.10f, 0.45f, 0.96f, 0.96f})
                                   : Pick(dark, {1, 1, 1, 0.32f}, {0, 0, 0, 0.26f});
        const float r = (current ? 3.5f : 2.6f) * scale;
        // With corner radius equal to half the side, the rounded square fills as a circle.
        FillRoundedRect(pixels, {cx - r, cy - r, 2 * r, 2 * r}, r, r, ToPixel(color));
    }
    return pixels;
}

namespace {

// A rounded rectangle given in DIP, filled onto pixels `scale` pixels a DIP.
void FillRoundBox(raster::Image& pixels, float scale, float l, float t, float r, float b, float radius, Rgba color) {
    // Turns a DIP box given as left, top, right, bottom into a pixel rectangle given as x, y,
    // width, height.
    FillRoundedRect(pixels, {l * scale, t * scale, (r - l) * scale, (b - t) * scale}, radius * scale, radius * scale,
                    ToPixel(color));
}

// Its outline `width` DIP wide, centred on its edge: the outer shape less the inner one.
void StrokeRoundBox(raster::ImageView pixels, float scale, float l, float t, float r, float b, float radius, Rgba color,
                    float width) {
    // Half the stroke width: the outer shape grows by it on each side and the inner one shrinks by
    // it. For example, width 0.8 at scale 1.5 reaches 0.6 px either side of the edge.
    const float h = width / 2.0f;
    const raster::RectF outer{(l - h) * scale, (t - h) * scale, (r - l + width) * scale, (b - t + width) * scale};
    const raster::RectF inner{(l + h) * scale, (t + h) * scale, (r - l - width) * scale, (b - t - width) * scale};
    const raster::Rect bounds = raster::PixelsCovering(outer);
    raster::Mask ring = raster::RoundedRectCoverage(bounds, outer, (radius + h) * scale, (radius + h) * scale);
    // Clamped at zero, so a stroke wider than twice the radius does not give a negative corner.
    const float innerRadius = std::max(radius - h, 0.0f) * scale;
    // Both coverages are taken over the same bounds, so subtracting them leaves only the ring.
    raster::SubtractCoverage(ring.View(), raster::RoundedRectCoverage(bounds, inner, innerRadius, innerRadius).View());
    FillCoverage(pixels, ring, ToPixel(color));
}

}  // namespace

// Draws the letter bar as coverage into pixels: a rounded background, then each letter with an
// optional bubble, scaled and lifted by its animation values.
raster::Image PaintIndexBar(IDWriteFactory* factory, const IndexBarLook& look, float panelWidth) {
    const float scale = look.scale;
    const bool dark = look.dark;
    const std::vector<uint16_t>& indexLetters = look.letters;
    const std::vector<float>& letterScales = look.scales;
    const std::vector<float>& letterLifts = look.lifts;
    const uint16_t indexLetter = look.selected;
    const int hoveredLetter = look.hovered;
    raster::Image pixels(look.width, look.height);
    const size_t n = indexLetters.size();
    // With no factory or no letters, an empty image of the bar's size is returned.
    if (!factory || n == 0) return pixels;
    const Rgba primary = Pick(dark, {0.97f, 0.98f, 1.00f, 0.98f}, {0.06f, 0.08f, 0.12f, 0.98f});
    const Rgba shadow = Pick(dark, {0, 0, 0, 0.40f}, {0, 0, 0, 0.18f});
    const Rgba hoverBubble = Pick(dark, {0.18f, 0.21f, 0.28f, 0.94f}, {1, 1, 1, 0.95f});
    const Rgba hoverOutline = Pick(dark, {1, 1, 1, 0.34f}, {0, 0, 0, 0.12f});
    const float s = scale;
    const raster::ImageView view = pixels.View();

    const IndexBarLayout bar = IndexBarFor(panelWidth, n);
    FillRoundBox(pixels, s, bar.left, 28, bar.left + bar.width, 54, 12.48f,
                 Pick(dark, {1, 1, 1, 0.14f}, {1, 1, 1, 0.62f}));
    StrokeRoundBox(view, s, bar.left, 28, bar.left + bar.width, 54, 12.48f,
                   Pick(dark, {1, 1, 1, 0.28f}, {1, 1, 1, 0.82f}), 0.8f);

    ComPtr<IDWriteTextFormat> format = MakeLauncherFormat(factory, DWRITE_FONT_WEIGHT_BOLD, 18.0f);
    // Letters are drawn in the order SortIndexLettersByScale returns, each over those drawn before
    // it.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    order = SortIndexLettersByScale(std::move(order), letterScales, hoveredLetter);
    for (int i : order) {
        const size_t u = static_cast<size_t>(i);
        // A letter with no animation values drawn yet defaults to scale 1 and lift 0.
        const float k = u < letterScales.size() ? letterScales[u] : 1.0f;
        const float e = u < letterLifts.size() ? letterLifts[u] : 0.0f;
        const float cx = LetterCenterX(bar, u);
        // 41 DIP is the middle of the 28–54 background, and the lift moves the letter off it.
        const float cy = 41.0f + e;
        // The bubble is 19 DIP times the magnification, but never narrower than the cell less 3
        // nor shorter than 21 DIP. For example, k = 1.5 gives 28.5 × 28.5 with a corner radius of
        // 10.83.
        const float bw = std::max(19.0f * k, bar.cell - 3.0f);
        const float bh = std::max(19.0f * k, 21.0f);
        const float l = cx - bw / 2, t = cy - bh / 2, r = cx + bw / 2, b = cy + bh / 2;
        const float radius = 0.38f * std::min(bw, bh);
        const bool selected = indexLetters[u] == indexLetter;
        const bool hovered = i == hoveredLetter;
        // A bubble is drawn only for the selected letter, the hovered one or one magnified past
        // 1.18. A shadow 1.8 DIP lower is added past 1.25.
        if (selected || hovered || k > 1.18f) {
            if (k > 1.25f) FillRoundBox(pixels, s, l, t + 1.8f, r, b + 1.8f, radius, shadow);
            if (selected) {
                FillRoundBox(pixels, s, l, t, r, b, radius, kSelectedLetter);
            } else {
                FillRoundBox(pixels, s, l, t, r, b, radius, hoverBubble);
                StrokeRoundBox(view, s, l, t, r, b, radius, hoverOutline, 0.9f);
            }
        }
        // The letter is set at 18 DIP and shrunk about its centre to 11 DIP
        // times its magnification, as the bar has always drawn it.
        const std::wstring glyph = indexLetters[u] == 0 ? std::wstring(L"全") : std::wstring(1, indexLetters[u]);
        ComPtr<IDWriteTextLayout> layout;
        if (!format || FAILED(factory->CreateTextLayout(glyph.c_str(), static_cast<UINT32>(glyph.size()), format.Get(),
                                                        32.0f, 28.0f, &layout))) {
            // A letter whose layout fails is skipped, though its bubble is already drawn.
            continue;
        }
        // At k = 1 this is 11/18 ≈ 0.611, so the 18 DIP glyph shows at 11 DIP.
        const float letterScale = 11.0f * k / 18.0f;
        // The origin subtracts half of the 32 × 28 layout box, scaled, so the shrunken box's
        // centre lands on (cx, cy). The result is then multiplied by s to give pixels.
        FillCoverage(view,
                     TextLayoutCoverage(factory, layout.Get(), (cx - 16.0f * letterScale) * s,
                                        (cy - 14.0f * letterScale) * s, letterScale * s),
                     ToPixel(selected ? Rgba{1, 1, 1, 0.99f} : primary));
    }
    return pixels;
}
