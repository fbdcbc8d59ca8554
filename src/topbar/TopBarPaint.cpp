// The bar's layout pass and its one drawing pass into the bar's surface.
#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/Log.h"
#include "config/PathText.h"
#include "render/CompositionHost.h"
#include "render/GraphicsDevice.h"
#include "render/raster/Blend.h"
#include "topbar/TopBarGlyphs.h"
#include "topbar/TopBarPalette.h"
#include "topbar/TopBarWindow.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr int kTrayIconEdge = 48;
// Pieces painted anew in one pass; more wait for passes of their own.
constexpr size_t kNewPiecesPerPass = 3;
// Each paint wakes the device, and a woken device costs far more than the
// clock's few glyphs (some drivers spin for tens of milliseconds before they
// sleep again): the coming minutes are painted together, once in this many,
// a few a pass while the device is still awake.
constexpr int kClockMinutesAhead = 10;
// Each tray icon is 48 × 48 pixels at 4 bytes per pixel, which is 9216 bytes. Buffers of any other
// size are not drawn.
constexpr size_t kTrayIconBytes = kTrayIconEdge * kTrayIconEdge * 4;

// Returns null when there is no factory or when creation fails; each caller checks for that. Text
// never wraps and is centred vertically in its box.
ComPtr<IDWriteTextFormat> MakeBarFormat(IDWriteFactory* factory, int32_t weight, float size,
                                        DWRITE_TEXT_ALIGNMENT alignment) {
    ComPtr<IDWriteTextFormat> format;
    if (!factory || FAILED(factory->CreateTextFormat(L"Microsoft YaHei UI", nullptr,
                                                     static_cast<DWRITE_FONT_WEIGHT>(weight), DWRITE_FONT_STYLE_NORMAL,
                                                     DWRITE_FONT_STRETCH_NORMAL, size, L"zh-CN", &format))) {
        return nullptr;
    }
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    format->SetTextAlignment(alignment);
    return format;
}

// The pieces the bar shows, which any change puts together again beside the
// one that changed, and the coming minutes: a trim or the launcher's labels
// taking them would make a minute's tick paint them on the spot.
void HoldBarPieces(PaintedPixelCache& cache, const std::vector<BarPiece>& shown,
                   const std::vector<TopBarWindow::ClockAhead>& clockAhead) {
    // Shown pieces come first, then the coming minutes, and all are given to the cache in a single
    // Hold call under kBarPiecesOwner.
    std::vector<std::wstring> keys;
    keys.reserve(shown.size() + clockAhead.size());
    for (const BarPiece& piece : shown) keys.push_back(piece.key);
    for (const TopBarWindow::ClockAhead& ahead : clockAhead) keys.push_back(ahead.piece.key);
    cache.Hold(kBarPiecesOwner, std::move(keys));
}

}  // namespace

// PaintPiece fills one of these for each piece and hands it to PaintItem. base is the transform
// that places the item inside the piece, and Shifted always restores it.
struct TopBarWindow::PaintPass {
    bool dark = true;
    float s = 1.0f;
    float e = 1.0f;   // emboss offset
    float d = 1.8f;   // deep-shadow offset
    float h = 32.0f;  // surface height in pixels
    // Vertical centre of the surface, set to h / 2 in PaintPiece.
    float cy = 16.0f;
    ID2D1Factory* factory = nullptr;
    D2D1_MATRIX_3X2_F base = D2D1::Matrix3x2F::Identity();
    BarPalette palette;
    BarPaletteColors colors;
    ComPtr<IDWriteTextFormat> nameFormat, labelFormat, batteryFormat, imeFormat;
    // Points either at status.clockText or at a coming minute's copy of the text.
    const std::wstring* clockText = nullptr;

    // Runs a drawing moved down by dy pixels.
    template <typename Draw>
    void Shifted(ID2D1DeviceContext* context, float dy, Draw&& draw) const {
        // The translation comes before base, so dy moves the drawing in the item's own
        // coordinates. Resetting to base afterwards keeps later drawing unshifted.
        context->SetTransform(D2D1::Matrix3x2F::Translation(0.0f, dy) * base);
        draw();
        context->SetTransform(base);
    }
};

// ---- layout ----

float TopBarWindow::MeasureText(const std::wstring& text, int32_t weight, float size, float maxWidth) const {
    // Returns 60 whenever it cannot measure: no device, no factory, or empty text. Empty text
    // therefore measures 60, not 0.
    if (!device || !device->dwriteFactory || text.empty()) return 60.0f;
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(device->dwriteFactory->CreateTextFormat(
            L"Microsoft YaHei UI", nullptr, static_cast<DWRITE_FONT_WEIGHT>(weight), DWRITE_FONT_STYLE_NORMAL,
            DWRITE_FONT_STRETCH_NORMAL, size, L"zh-CN", &format))) {
        return 60.0f;
    }
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(device->dwriteFactory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format.Get(),
                                                       maxWidth, 32.0f, &layout))) {
        return 60.0f;
    }
    DWRITE_TEXT_METRICS metrics = {};
    if (FAILED(layout->GetMetrics(&metrics))) return 60.0f;
    return metrics.width;
}

void TopBarWindow::Layout() {
    TopBarLayoutInput input;
    input.barWidthDip = barWidthDip;
    input.appName = foreground.displayName;
    input.clockText = status.clockText;
    input.inputIndicator = status.inputIndicator;
    input.hasBattery = status.hasBattery;
    input.bluetoothPresent = BluetoothItemShown(status);
    input.trayCollapsed = trayCollapsed;
    input.trayNames.reserve(shownTrayIcons.size());
    for (const auto& icon : shownTrayIcons) input.trayNames.push_back(icon.displayName);
    // Items are rebuilt from scratch. The tray names are passed in the order of shownTrayIcons,
    // and each item's width comes from MeasureText through the lambda.
    items.clear();
    items = LayoutTopBarItems(input, [this](const std::wstring& text, int32_t weight, float size, float maxWidth) {
        return MeasureText(text, weight, size, maxWidth);
    });
    LogMessage(L"TopBar layout: scale=%.2f barW=%.0f items=%llu [%s]", static_cast<double>(scale),
               static_cast<double>(barWidthDip), static_cast<unsigned long long>(items.size()),
               DescribeTopBarItems(items).c_str());
}

// ---- drawing ----

void TopBarWindow::Redraw() {
    // Returns without painting when there is no host, device or sprite, or when the bar is hidden.
    if (!host || !device || !Content().sprite || !showTopBar) return;
    // Until the device has drawn once the bar shows its glass alone; the dock
    // asks again when the device is ready, rather than this thread waiting.
    if (host->graphicsDevice && host->graphicsDevice.Warming()) return;
    try {
        // For example, scale 1.5 with barWidthDip 1280 gives 1920 pixels. The width never drops
        // below 64.
        const int w = std::max(64, static_cast<int>(std::round(scale * barWidthDip)));
        const int h = TopBarHeightPixels(scale);
        // A surface made anew holds nothing from earlier passes, so it needs a whole repaint. A
        // failed fit paints nothing.
        const SurfaceFit fit = Content().Fit(*host, w, h);
        if (fit == SurfaceFit::Failed) return;
        const bool whole = fit == SurfaceFit::MadeAnew;
        // PaintChangedPieces returns false for a deferred or failed pass. contentShown is
        // therefore set, and logged once, only on the first pass that shows a complete picture.
        if (device->dwriteFactory && device->d2dFactory && PaintChangedPieces(whole) && !contentShown) {
            contentShown = true;
            LogMessage(L"TopBar content painted");
        }
        // The sprite takes the new size even when this pass was deferred.
        Content().sprite.Size({static_cast<float>(w), static_cast<float>(h)});
    } catch (const comp::HResultError& error) {
        LogMessage(L"TopBarWindow::Redraw winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

std::vector<BarPiece> TopBarWindow::PiecesNow() const {
    std::vector<BarPiece> pieces;
    pieces.reserve(items.size());
    // Pieces follow items one for one. PaintChangedPieces relies on next[i] belonging to items[i].
    for (const auto& item : items) pieces.push_back(PieceFor(item, ItemLook(item)));
    return pieces;
}

BarPiece TopBarWindow::PieceFor(const TopBarItem& item, const std::wstring& look) const {
    // Wide enough on each side for what an item draws outside its span (the
    // input method's separator) and for anti-aliased edges.
    const int pad = static_cast<int>(std::ceil(6.0f * scale)) + 1;
    const float L = item.left * scale;
    const float R = item.right * scale;
    BarPiece piece;
    // The box covers the item's span widened by the padding. For example, L = 100.4, R = 140.2 and
    // pad = 9 give x = 91 and width = 141 + 9 − 91 = 59.
    piece.box.x = static_cast<int>(std::floor(L)) - pad;
    piece.box.width = static_cast<int>(std::ceil(R)) + pad - piece.box.x;
    piece.box.height = Content().height;
    // Where the item falls within its pixels decides them as much as what it shows.
    piece.key = L"bar|" + std::to_wstring(item.id) + L"|" + std::to_wstring(std::bit_cast<uint32_t>(L)) + L"|" +
                std::to_wstring(std::bit_cast<uint32_t>(R)) + L"|" + std::to_wstring(std::bit_cast<uint32_t>(scale)) +
                L"|" + std::to_wstring(piece.box.x) + L"|" + std::to_wstring(Content().height) +
                (Glass().dark ? L"|d|" : L"|l|") +
                (item.id == hoveredItemId || item.id == activeItemId ? L"h|" : L"-|") + look;
    return piece;
}

void TopBarWindow::PaintClockAhead() {
    // An empty shownPieces means the bar has not yet shown a full picture, so there is nothing to
    // paint ahead for.
    if (!showTopBar || !system.clockTextAhead || !host || !device || !Content().surface || shownPieces.empty()) return;
    const auto clock =
        std::find_if(items.begin(), items.end(), [](const TopBarItem& item) { return item.id == kTopBarClock; });
    // A clock under the pointer or with its calendar open shows a look its coming minutes will not have.
    if (clock == items.end() || clock->id == hoveredItemId || clock->id == activeItemId) return;
    std::wstring next = system.clockTextAhead(1);
    // A coming minute with the same text needs nothing. One of a different length would relayout
    // the bar, which makes any piece painted now unusable.
    if (next == status.clockText || next.size() != status.clockText.size()) return;
    // Only the coming minute missing from those painted, or tried, calls for more.
    const std::wstring nextKey = PieceFor(*clock, next).key;
    // For example, a list built at 12:00 holds 12:01 to 12:10. At 12:01 the next minute, 12:02, is
    // already in it, so the list is kept and painting carries on; at 12:10 the next minute, 12:11,
    // is missing and a new list of ten is built.
    if (std::ranges::none_of(clockAhead, [&](const ClockAhead& ahead) { return ahead.piece.key == nextKey; })) {
        std::vector<ClockAhead> coming;
        for (int minutes = 1; minutes <= kClockMinutesAhead; ++minutes) {
            // next is used only for the first minute, so it can be moved in.
            std::wstring text = minutes == 1 ? std::move(next) : system.clockTextAhead(minutes);
            // A text of another length moves the items: nothing painted now would be used.
            if (text.size() != status.clockText.size()) break;
            BarPiece piece = PieceFor(*clock, text);
            coming.push_back({std::move(piece), std::move(text)});
        }
        // The new keys are held together with the shown pieces before the list is replaced.
        HoldBarPieces(host->paintedPixels, shownPieces, coming);
        clockAhead = std::move(coming);
        clockAheadTried = 0;
    }
    // Drawn as those minutes' ticks will draw them, but from copies: the
    // status keeps the minute that is shown, whatever the paint does.
    for (size_t painted = 0; painted < kNewPiecesPerPass && clockAheadTried < clockAhead.size(); ++painted) {
        const ClockAhead& ahead = clockAhead[clockAheadTried++];
        const raster::Image* piece = host->paintedPixels.Get(
            *host, ahead.piece.key, ahead.piece.box.width, ahead.piece.box.height, [&](ID2D1DeviceContext* context) {
                PaintPiece(context, *clock, static_cast<float>(ahead.piece.box.x), &ahead.text);
            });
        if (!piece) return;  // the host has the failure; the minute's own tick tries again
    }
    // While minutes remain, a message is posted so the rest are painted in later passes instead of
    // holding the thread now.
    if (clockAheadTried < clockAhead.size() && Window()) PostMessageW(Window(), WM_TOPBAR_CLOCK_AHEAD, 0, 0);
}

// The look is the part of a piece's key that depends on state. Two pieces with equal looks at the
// same place share cached pixels.
std::wstring TopBarWindow::ItemLook(const TopBarItem& item) const {
    switch (item.id) {
        case kTopBarAppName:
        case kTopBarWindowMenu:
        case kTopBarGoMenu:
            return item.label;
        case kTopBarClock:
            return status.clockText;
        case kTopBarInputMethod:
            return status.inputIndicator;
        case kTopBarSound: {
            const SpeakerGlyphState glyph = SpeakerGlyphFor(status.volume, status.muted);
            // A crossed speaker looks like "x"; otherwise the look is its wave count.
            return glyph.cross ? L"x" : std::to_wstring(glyph.waves);
        }
        case kTopBarNetwork:
            return std::to_wstring(static_cast<int>(NetworkGlyphFor(status.ethernetConnected, status.wifiConnected)));
        case kTopBarBluetooth:
            return status.bluetoothStale ? L"unknown" : status.bluetoothOn ? L"on" : L"off";
        case kTopBarBattery:
            return std::to_wstring(status.batteryPercent) + (status.acOnline ? L"ac" : L"dc");
        case kTopBarNotifications:
            // Do-not-disturb takes precedence over unread items.
            return config->doNotDisturb ? L"dnd" : feed.store.unreadCount >= 1 ? L"unread" : L"";
        case kTopBarTrayToggle:
            return trayCollapsed ? L"collapsed" : L"open";
        default:
            break;
    }
    // Ids below kTopBarTrayIconBase that were not matched above, and tray ids past the shown
    // icons, both have an empty look.
    if (item.id < kTopBarTrayIconBase) return L"";
    const size_t index = static_cast<size_t>(item.id - kTopBarTrayIconBase);
    if (index >= shownTrayIcons.size()) return L"";
    // The look adds whether original icons or template icons are drawn, since their pixels differ.
    return shownTrayIcons[index].key + (config->topBarOriginalTrayIcons ? L"|own" : L"|template");
}

bool TopBarWindow::PaintChangedPieces(bool whole) {
    const raster::Rect all = {0, 0, Content().width, Content().height};
    std::vector<BarPiece> next = PiecesNow();
    // wholeOwed carries a whole repaint across deferred passes. Without it, a fresh surface would
    // be only partly repainted by its later passes.
    whole = whole || wholeOwed;
    // A picture of a different size is reset, which forces a whole repaint.
    if (picture.Width() != Content().width || picture.Height() != Content().height) {
        picture.Reset(Content().width, Content().height);
        whole = true;
    }
    const std::vector<raster::Rect> areas =
        whole ? std::vector<raster::Rect>{all} : ChangedBarAreas(shownPieces, next, all);
    // Each piece the cache lacks is a Direct2D draw and a read-back: a bar
    // painted afresh (its first paint, a new theme or scale) would hold the
    // thread for all of them. A pass paints a few and leaves the rest to
    // passes posted after it; the surface shows the new picture only once it
    // is whole, so no half-changed bar is ever seen.
    size_t painted = 0;
    for (size_t i = 0; i < next.size(); ++i) {
        const raster::Rect& box = next[i].box;
        const bool shown = std::any_of(areas.begin(), areas.end(), [&](const raster::Rect& area) {
            return !raster::Intersect(box, area).IsEmpty();
        });
        // Pieces outside every area, and pieces already in the cache, cost nothing and are
        // skipped.
        if (!shown || host->paintedPixels.Find(next[i].key)) continue;
        // The budget is reached at the fourth missing piece. For example, with 10 pieces missing
        // the passes paint 3, 3, 3 and then 1, each deferred pass posting a redraw and returning
        // false.
        if (painted == kNewPiecesPerPass) {
            wholeOwed = whole;
            RedrawSoon();
            return false;
        }
        const TopBarItem& item = items[i];
        // A failed paint ends the pass without posting another one.
        if (!host->paintedPixels.Get(*host, next[i].key, box.width, box.height, [&](ID2D1DeviceContext* context) {
                PaintPiece(context, item, static_cast<float>(box.x));
            })) {
            return false;
        }
        ++painted;
    }
    wholeOwed = false;
    shownPieces.clear();  // until the picture holds the new pieces
    for (const raster::Rect& area : areas) {
        // Each area is cleared, then every piece touching it is drawn clipped to it. Neighbours
        // whose padding reaches into the area are redrawn too, not only the changed piece.
        raster::ClearRect(picture.View(), area);
        for (size_t i = 0; i < next.size(); ++i) {
            const raster::Rect& box = next[i].box;
            if (raster::Intersect(box, area).IsEmpty()) continue;
            const TopBarItem& item = items[i];
            // Every piece was found or painted in the loop above. Get paints it again only if it
            // is no longer cached.
            const raster::Image* piece = host->paintedPixels.Get(
                *host, next[i].key, box.width, box.height,
                [&](ID2D1DeviceContext* context) { PaintPiece(context, item, static_cast<float>(box.x)); });
            if (!piece) return false;
            raster::DrawOptions options;
            options.clip = area;
            raster::DrawImage(picture.View(), piece->View(), box.x, box.y, options);
        }
    }
    for (const raster::Rect& area : areas) {
        const RECT rect = {area.x, area.y, area.Right(), area.Bottom()};
        // A whole repaint has exactly one area, so the whole picture is sent once. Otherwise each
        // changed rectangle is sent alone.
        const HRESULT hr = whole ? Content().surface.SetPixels(picture) : Content().surface.SetPixelsIn(picture, rect);
        if (FAILED(hr)) {
            host->ReportDrawFailure(hr);
            return false;
        }
    }
    // The new pieces become the shown ones only after every area reached the surface.
    shownPieces = std::move(next);
    HoldBarPieces(host->paintedPixels, shownPieces, clockAhead);
    return true;
}

void TopBarWindow::RedrawSoon() {
    // redrawPosted keeps at most one redraw message queued. Without a window nothing happens.
    if (redrawPosted || !Window()) return;
    redrawPosted = PostMessageW(Window(), WM_TOPBAR_REDRAW, 0, 0) != FALSE;
    // When the post fails, the redraw runs at once instead.
    if (!redrawPosted) Redraw();
}

void TopBarWindow::DrawItemText(ID2D1DeviceContext* context, const std::wstring& label, IDWriteTextFormat* format,
                                float left, float right) {
    // Brushes are made for each call. One that fails to be created is skipped by the null check in
    // draw.
    if (label.empty() || !format) return;
    const bool dark = Glass().dark;
    const float s = scale;
    const float h = static_cast<float>(Content().height);
    ComPtr<ID2D1SolidColorBrush> deep, emboss, text;
    const BarPaletteColors colors = BarPaletteColorsFor(dark);
    context->CreateSolidColorBrush(colors.deepShadow, &deep);
    context->CreateSolidColorBrush(colors.emboss, &emboss);
    context->CreateSolidColorBrush(colors.text, &text);
    auto draw = [&](ID2D1Brush* brush, float top) {
        if (!brush) return;
        context->DrawText(label.c_str(), static_cast<UINT32>(label.size()), format,
                          D2D1::RectF(left, top, right, top + h), brush, D2D1_DRAW_TEXT_OPTIONS_NONE,
                          DWRITE_MEASURING_MODE_NATURAL);
    };
    // Later draws land on top: the deep shadow (1.8 × s, dark bars only), then the emboss (1.0 × s
    // or 0.9 × s), then the text unshifted.
    if (dark) draw(deep.Get(), 1.8f * s);
    draw(emboss.Get(), (dark ? 1.0f : 0.9f) * s);
    draw(text.Get(), 0.0f);
}

void TopBarWindow::PaintPiece(ID2D1DeviceContext* context, const TopBarItem& item, float pieceLeft,
                              const std::wstring* clockText) {
    context->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    D2D1_MATRIX_3X2_F origin;
    // The caller's transform is saved here and set back once the item is drawn.
    context->GetTransform(&origin);
    PaintPass pass;
    pass.dark = Glass().dark;
    pass.s = scale;
    pass.e = (pass.dark ? 1.0f : 0.9f) * scale;
    pass.d = 1.8f * scale;
    pass.h = static_cast<float>(Content().height);
    pass.cy = pass.h / 2.0f;
    // Without a copy the clock draws the minute held in the status.
    pass.clockText = clockText ? clockText : &status.clockText;
    pass.factory = device->d2dFactory.Get();
    // The item is drawn where it stands on the bar, seen from the piece's left edge.
    pass.base = D2D1::Matrix3x2F::Translation(-pieceLeft, 0.0f) * origin;
    context->SetTransform(pass.base);
    pass.colors = BarPaletteColorsFor(pass.dark);
    // Without a palette nothing is drawn.
    if (!pass.palette.Create(context, pass.colors)) return;
    IDWriteFactory* dwrite = device->dwriteFactory.Get();
    pass.nameFormat = MakeBarFormat(dwrite, 600, 13.2f * scale, DWRITE_TEXT_ALIGNMENT_CENTER);
    pass.labelFormat = MakeBarFormat(dwrite, 500, 13.0f * scale, DWRITE_TEXT_ALIGNMENT_CENTER);
    pass.batteryFormat = MakeBarFormat(dwrite, 600, 11.2f * scale, DWRITE_TEXT_ALIGNMENT_LEADING);
    pass.imeFormat = MakeBarFormat(dwrite, 600, 11.0f * scale, DWRITE_TEXT_ALIGNMENT_CENTER);
    // A name too long for its span is cut character by character and ends in an ellipsis.
    if (pass.nameFormat) {
        ComPtr<IDWriteInlineObject> ellipsis;
        if (SUCCEEDED(dwrite->CreateEllipsisTrimmingSign(pass.nameFormat.Get(), &ellipsis))) {
            DWRITE_TRIMMING trimming = {DWRITE_TRIMMING_GRANULARITY_CHARACTER, 0, 0};
            pass.nameFormat->SetTrimming(&trimming, ellipsis.Get());
        }
    }

    const float s = scale;
    const float L = item.left * s;
    const float R = item.right * s;
    if (item.id == hoveredItemId || item.id == activeItemId) {
        // The highlight spans 3 × s to 29 × s vertically and is inset by s on each side.
        const auto box = D2D1::RoundedRect(D2D1::RectF(L + s, 3.0f * s, R - s, 29.0f * s), 7.0f * s, 7.0f * s);
        context->FillRoundedRectangle(box, pass.palette.highlightFill.Get());
        context->DrawRoundedRectangle(box, pass.palette.highlightStroke.Get(), s);
    }
    PaintItem(context, item, pass);
    context->SetTransform(origin);
}

void TopBarWindow::PaintItem(ID2D1DeviceContext* context, const TopBarItem& item, const PaintPass& pass) {
    const float s = pass.s;
    const float L = item.left * s;
    const float R = item.right * s;
    const float cx = (L + R) / 2.0f;
    const float cy = pass.cy;
    const BarPalette& p = pass.palette;
    ID2D1Factory* factory = pass.factory;
    // Two passes: the emboss moved down, then the glyph in place; three add the
    // deep shadow first on a dark bar.
    auto twoPasses = [&](auto&& draw) {
        pass.Shifted(context, pass.e, [&] { draw(p.emboss.Get()); });
        draw(p.text.Get());
    };

    switch (item.id) {
        case kTopBarLogo: {
            auto logo = [&](ID2D1Brush* brush) {
                DrawTopBarLogoGlyph(context, factory, cx, cy + 0.5f * s, 16.0f * s, brush);
            };
            if (pass.dark) pass.Shifted(context, pass.d, [&] { logo(p.deepShadow.Get()); });
            twoPasses(logo);
            return;
        }
        case kTopBarAppName:
            // Labels keep a 4 × s margin inside the item's span.
            DrawItemText(context, item.label, pass.nameFormat.Get(), L + 4.0f * s, R - 4.0f * s);
            return;
        case kTopBarWindowMenu:
        case kTopBarGoMenu:
            DrawItemText(context, item.label, pass.labelFormat.Get(), L + 4.0f * s, R - 4.0f * s);
            return;
        case kTopBarClock:
            // The clock and the input mode change without a relayout (a minute
            // keeps its text's length; a click on the box only repaints): both
            // are drawn from the status (the clock of the coming minute from
            // its copy), the item only gives their place.
            DrawItemText(context, *pass.clockText, pass.labelFormat.Get(), L + 4.0f * s, R - 4.0f * s);
            return;
        case kTopBarInputMethod: {
            // This separator sits at L − 4 × s, outside the item's span; the padding in PieceFor
            // is there to cover it.
            context->DrawLine(D2D1::Point2F(L - 4.0f * s, 7.0f * s), D2D1::Point2F(L - 4.0f * s, 25.0f * s),
                              p.separator.Get(), s);
            // A box of 21 × 18 (times s) around the centre holds the indicator text.
            const auto box = D2D1::RoundedRect(
                D2D1::RectF(cx - 10.5f * s, cy - 9.0f * s, cx + 10.5f * s, cy + 9.0f * s), 5.0f * s, 5.0f * s);
            context->FillRoundedRectangle(box, p.imeFill.Get());
            context->DrawRoundedRectangle(box, p.imeStroke.Get(), s);
            DrawItemText(context, status.inputIndicator, pass.imeFormat.Get(), cx - 10.5f * s, cx + 10.5f * s);
            return;
        }
        case kTopBarSound:
            twoPasses([&](ID2D1Brush* brush) {
                DrawTopBarSpeakerGlyph(context, factory, cx, cy, s, status.volume, status.muted, brush);
            });
            return;
        case kTopBarNetwork: {
            const NetworkGlyph glyph = NetworkGlyphFor(status.ethernetConnected, status.wifiConnected);
            if (glyph == NetworkGlyph::Ethernet) {
                twoPasses([&](ID2D1Brush* brush) { DrawTopBarEthernetGlyph(context, cx, cy, s, brush); });
                return;
            }
            const bool connected = glyph == NetworkGlyph::WifiConnected;
            // The shadow pass passes emboss in both brush slots. The unshifted pass passes text
            // and dimText.
            pass.Shifted(context, pass.e, [&] {
                DrawTopBarWifiGlyph(context, factory, cx, cy, s, connected, p.emboss.Get(), p.emboss.Get());
            });
            DrawTopBarWifiGlyph(context, factory, cx, cy, s, connected, p.text.Get(), p.dimText.Get());
            return;
        }
        case kTopBarBluetooth:
            pass.Shifted(context, pass.e, [&] { DrawTopBarBluetoothGlyph(context, cx, cy, s, p.emboss.Get()); });
            // The shadow is drawn the same in every state. Only the top glyph is lit or dimmed.
            DrawTopBarBluetoothGlyph(context, cx, cy, s, BluetoothGlyphLit(status) ? p.text.Get() : p.dimText.Get());
            return;
        case kTopBarBattery: {
            // The body is 18 × 10 (times s), with its nub to the right. The fill spans up to 14 ×
            // s: at s = 1 and fraction 0.5 it is 7 pixels wide.
            const float x0 = L + 6.0f * s;
            const float y0 = cy - 5.0f * s;
            const float x1 = x0 + 18.0f * s;
            const float y1 = y0 + 10.0f * s;
            context->DrawRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(x0, y0, x1, y1), 2.5f * s, 2.5f * s),
                                          p.text.Get(), 1.4f * s);
            context->FillRectangle(D2D1::RectF(x1 + s, cy - 2.0f * s, x1 + 2.6f * s, cy + 2.0f * s), p.text.Get());
            const BatteryGauge gauge = BatteryGaugeFor(status.batteryPercent, status.acOnline);
            ID2D1Brush* fill = gauge.brush == BatteryFillBrush::Charging ? p.charging.Get()
                               : gauge.brush == BatteryFillBrush::Alert  ? p.alert.Get()
                                                                         : p.text.Get();
            context->FillRoundedRectangle(
                D2D1::RoundedRect(D2D1::RectF(x0 + 2.0f * s, y0 + 2.0f * s,
                                              x0 + 2.0f * s + (18.0f * s - 4.0f * s) * gauge.fraction, y1 - 2.0f * s),
                                  1.2f * s, 1.2f * s),
                fill);
            wchar_t percent[16] = {};
            // At most 15 characters are written into a zeroed buffer of 16, so it stays
            // terminated. For example, 57 gives "57%".
            _snwprintf(percent, 15, L"%d%%", static_cast<int>(status.batteryPercent));
            DrawItemText(context, percent, pass.batteryFormat.Get(), x1 + 5.0f * s, R - 2.0f * s);
            return;
        }
        case kTopBarControlCenter: {
            // Two pills 5.8 × s tall, with a gap of 2.4 × s centred on cy. The top knob sits right
            // and the bottom knob sits left.
            const float t1 = cy - 5.8f * s - 1.2f * s;
            const float t2 = cy + 1.2f * s;
            auto pills = [&](ID2D1Brush* brush) {
                for (float top : {t1, t2}) {
                    context->DrawRoundedRectangle(
                        D2D1::RoundedRect(D2D1::RectF(cx - 7.0f * s, top, cx + 7.0f * s, top + 5.8f * s), 2.9f * s,
                                          2.9f * s),
                        brush, 1.4f * s);
                }
            };
            pass.Shifted(context, pass.e, [&] { pills(p.emboss.Get()); });
            pills(p.text.Get());
            const float knob = 2.0f * s;
            context->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx + 7.0f * s - 2.9f * s, t1 + 2.9f * s), knob, knob),
                                 p.text.Get());
            context->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx - 7.0f * s + 2.9f * s, t2 + 2.9f * s), knob, knob),
                                 p.text.Get());
            return;
        }
        case kTopBarNotifications: {
            pass.Shifted(context, pass.e,
                         [&] { DrawTopBarNotificationGlyph(context, factory, cx, cy, s, p.emboss.Get()); });
            DrawTopBarNotificationGlyph(context, factory, cx, cy, s,
                                        config->doNotDisturb ? p.dimText.Get() : p.text.Get());
            // Do-not-disturb strikes the bell through. Otherwise an unread dot is drawn over a
            // wider ring, or on its own if the ring brush fails.
            if (config->doNotDisturb) {
                context->DrawLine(D2D1::Point2F(cx - 6.2f * s, cy - 5.2f * s),
                                  D2D1::Point2F(cx + 6.2f * s, cy + 5.2f * s), p.text.Get(), 1.6f * s);
            } else if (feed.store.unreadCount >= 1) {
                ComPtr<ID2D1SolidColorBrush> ring;
                const D2D1_POINT_2F dot = D2D1::Point2F(cx + 4.6f * s, cy - 4.4f * s);
                if (SUCCEEDED(context->CreateSolidColorBrush(pass.colors.unreadRing, &ring))) {
                    context->FillEllipse(D2D1::Ellipse(dot, 3.3f * s, 3.3f * s), ring.Get());
                }
                context->FillEllipse(D2D1::Ellipse(dot, 2.6f * s, 2.6f * s), p.alert.Get());
            }
            return;
        }
        case kTopBarTrayToggle: {
            // The sign of k flips which way the chevron points.
            const float k = (trayCollapsed ? -1.6f : 1.6f) * s;
            auto chevron = [&](ID2D1Brush* brush) {
                context->DrawLine(D2D1::Point2F(cx - k, cy - 4.2f * s), D2D1::Point2F(cx + k, cy), brush, 1.65f * s);
                context->DrawLine(D2D1::Point2F(cx + k, cy), D2D1::Point2F(cx - k, cy + 4.2f * s), brush, 1.65f * s);
            };
            twoPasses(chevron);
            return;
        }
        case kTopBarTrayOverflow:
            twoPasses([&](ID2D1Brush* brush) {
                // Three dots 4.4 × s apart, centred on cx.
                for (float dx : {-4.4f, 0.0f, 4.4f}) {
                    context->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx + dx * s, cy), 1.4f * s, 1.4f * s), brush);
                }
            });
            return;
        default:
            // Other ids that match no case draw nothing.
            if (item.id >= kTopBarTrayIconBase) {
                PaintTrayIcon(context, static_cast<size_t>(item.id - kTopBarTrayIconBase), cx, cy, pass.dark);
            }
            return;
    }
}

void TopBarWindow::PaintTrayIcon(ID2D1DeviceContext* context, size_t index, float cx, float cy, bool dark) {
    if (index >= shownTrayIcons.size()) return;
    const TrayIconInfo& icon = shownTrayIcons[index];
    // Icons are cached by raw key. A load of the wrong size is stored as well, so it is not loaded
    // again; the size check below skips drawing it.
    auto found = trayIconPixels.find(icon.key);
    if (found == trayIconPixels.end() && device->wicFactory) {
        found =
            trayIconPixels.emplace(icon.key, system.loadFileIcon(icon.exePath, device->wicFactory.Get(), kTrayIconEdge))
                .first;
    }
    if (found == trayIconPixels.end() || found->second.size() != kTrayIconBytes) return;
    const std::vector<uint8_t>* pixels = &found->second;
    if (!config->topBarOriginalTrayIcons) {
        // Templates are keyed by the normalized key plus the theme, so each key keeps a dark and a
        // light copy.
        const std::wstring templateKey = NormalizePathKey(icon.key) + (dark ? L"#d" : L"#l");
        auto templ = trayTemplatePixels.find(templateKey);
        if (templ == trayTemplatePixels.end()) {
            templ =
                trayTemplatePixels.emplace(templateKey, system.makeTemplateIcon(*pixels, kTrayIconEdge, dark)).first;
        }
        if (templ->second.size() != kTrayIconBytes) return;
        pixels = &templ->second;
    }
    ComPtr<ID2D1Bitmap> bitmap;
    const D2D1_BITMAP_PROPERTIES properties = D2D1::BitmapProperties(
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED), 96.0f, 96.0f);
    if (FAILED(context->CreateBitmap(D2D1::SizeU(kTrayIconEdge, kTrayIconEdge), pixels->data(), kTrayIconEdge * 4,
                                     properties, &bitmap))) {
        return;
    }
    const float half = 8.5f * scale;
    context->DrawBitmap(bitmap.Get(), D2D1::RectF(cx - half, cy - half, cx + half, cy + half), 1.0f,
                        D2D1_BITMAP_INTERPOLATION_MODE_LINEAR);
}
