// The 24 tiles of the shown page: placement, icon surfaces from the icon
// loader, cached label surfaces rasterized on the processor, and the hover
// highlight.
#include <algorithm>
#include <chrono>
#include <utility>

#include "allapps/AllAppsGeometry.h"
#include "allapps/AllAppsPaint.h"
#include "allapps/AllAppsPieces.h"
#include "allapps/AllAppsWindow.h"
#include "platform/Log.h"
#include "apps/CompositionIconHost.h"
#include "apps/IconLoader.h"
#include "render/CompositionHost.h"
#include "render/GraphicsDevice.h"
#include "render/TextCoverage.h"

using Microsoft::WRL::ComPtr;

namespace {

// Once the label cache holds more names than this, RebuildPageVisuals drops it whole. It is also
// dropped when the label size, theme or scale change. For example, 257 cached names clear it at
// the next rebuild.
constexpr size_t kLabelCacheLimit = 256;
// An icon lookup that takes longer than this many milliseconds counts as slow in the rebuild's log
// line. So does any lookup that leaves its tile pending.
constexpr uint64_t kSlowIconMs = 29;

// Showing the icons that came in, and drawing the labels of names never shown
// before, stop after this much of a frame and go on at the next message, so
// the panel keeps answering and a page turn shows at once.
constexpr std::chrono::milliseconds kTileWorkShare{4};

// The hover highlight: a rounded rectangle over the whole surface.
bool DrawIntoSurface(CompositionHost& host, const comp::CompositionDrawingSurface& surface, int pixelWidth,
                     int pixelHeight, bool dark, float scale) {
    // A null surface or an empty size paints nothing and returns false. RedrawHover does not look
    // at the result.
    if (!surface || pixelWidth <= 0 || pixelHeight <= 0) return false;
    // Fills the whole surface with a rounded rectangle of radius 12 DIP, scaled to pixels, in one
    // of two translucent colours chosen by the theme.
    return host.Paint(surface, [&](ID2D1DeviceContext* context) {
        FillRoundRect(context, D2D1::RectF(0, 0, static_cast<float>(pixelWidth), static_cast<float>(pixelHeight)),
                      12.0f * scale, Pick(dark, {1, 1, 1, 0.13f}, {0, 0, 0, 0.08f}));
    });
}

// A folder puts its child count into the icon key and the placeholder, so a folder whose contents
// change gets a new key. Every other entry counts 0.
int FolderCountOf(const InstalledApp& entry) { return entry.isFolder ? static_cast<int>(entry.children.size()) : 0; }

// The icon visual's brush shows the surface, or nothing.
void ShowIcon(CompositionHost& composition, AllAppsTileSlot& slot, const IconSurfaceRef& icon) {
    comp::CompositionDrawingSurface surface = CompositionSurfaceOf(icon);
    // Without a surface the brush is cleared, so the tile shows nothing instead of an icon left
    // from an earlier entry.
    if (!surface) {
        slot.iconVisual.Brush(nullptr);
        return;
    }
    // A new brush is made at each call, and Fill stretches the surface over the whole icon visual.
    comp::CompositionSurfaceBrush brush = composition.compositor.CreateSurfaceBrush(surface);
    brush.Stretch(comp::CompositionStretch::Fill);
    slot.iconVisual.Brush(brush);
}

// Everything that decides a tile label's pixels: the name, the format (medium
// 12 DIP with an ellipsis), the surface size, the scale and the theme.
std::wstring LabelPieceKey(const std::wstring& name, SIZE px, float scale, bool dark) {
    // The key folds in every input to the label's pixels, so the host's painted-pixel cache can
    // hand the same image back across pages and rebuilds. For example, "Mail" at 92x22 px, scale
    // 1.0 and dark gives "launcher label|medium 12|92x22|1.000000|dark|Mail".
    return L"launcher label|medium 12|" + std::to_wstring(px.cx) + L"x" + std::to_wstring(px.cy) + L"|" +
           std::to_wstring(scale) + (dark ? L"|dark|" : L"|light|") + name;
}

}  // namespace

// The key changes with the entry, the icon's pixel size, the folder's child count, the icon style
// and the theme. RebuildPageVisuals compares it with slot.surfaceKey to skip tiles that did not
// change. OnIconsReady compares it to ignore answers for a tile that has since moved on.
std::wstring AllAppsTileIconKey(const InstalledApp& entry, int iconPx, bool macIcons, bool dark) {
    return entry.launchId + L"|" + std::to_wstring(iconPx) + L"|f" + std::to_wstring(FolderCountOf(entry)) +
           (macIcons ? L"#m" : L"#w") + (dark ? L"#d" : L"#l");
}

// Places the shown page's slots and drops the label cache when its inputs changed. Each slot's
// icon is looked up again only when its key changed, and labels are drawn within the pace's time
// share. Missing icons are then requested, and a WM_ALLAPPS_ICONS_READY is posted for the labels
// left over.
void AllAppsWindow::RebuildPageVisuals(LabelPace pace) {
    if (!composition || !device || !device->dwriteFactory || !iconLoader || !TileSlotsBuilt()) return;
    try {
        const uint64_t start = tickCount();
        const auto began = std::chrono::steady_clock::now();
        int iconCalls = 0, slow = 0, miss = 0, labelsLeft = 0;
        uint64_t iconMs = 0;
        // Resetting hoverDrawnSlot makes RedrawHover raise the hovered tile above its neighbours
        // again after the rebuild.
        hoverDrawnSlot = -1;

        const float s = scale;
        const AllAppsGrid grid = GridFor(panelWidth, panelHeight, s);
        // The label surface is the cell width less 8 DIP by 22 DIP, in pixels, and never less than
        // 8 px on either side. For example, a 100 DIP cell at scale 1 gives 92 x 22 before
        // rounding.
        const SIZE labelPx = {std::max(RoundPx((grid.cellWidth - 8.0f) * s), 8), std::max(RoundPx(22.0f * s), 8)};
        const bool dark = GlassDark();
        // The page cache is keyed by name alone, so any change to the label size, theme or scale
        // must drop it. The text format and the recorded inputs go with it.
        if (labelPx.cx != cacheLabelPx.cx || labelPx.cy != cacheLabelPx.cy || dark != cacheDark || s != cacheScale ||
            tileSurfaceCache.size() > kLabelCacheLimit) {
            tileSurfaceCache.clear();
            tileLabelFormat.Reset();
            cacheLabelPx = labelPx;
            cacheDark = dark;
            cacheScale = s;
        }

        std::vector<const InstalledApp*> toRequest;
        for (int u = 0; u < kSlotsPerPage; ++u) {
            AllAppsTileSlot& slot = tileSlots[static_cast<size_t>(u)];
            // This is the entry's index in visibleEntries. For example, page 2, slot 5 is 2 * 24 +
            // 5 = 53.
            const size_t i = static_cast<size_t>(page) * kSlotsPerPage + static_cast<size_t>(u);
            // A slot past the last entry is hidden and forgotten. Clearing surfaceKey makes a
            // later rebuild look its icon up afresh.
            if (i >= visibleEntries.size()) {
                slot.visible = false;
                slot.surfaceKey.clear();
                slot.iconPending = false;
                slot.labelPending = false;
                slot.slotVisual.IsVisible(false);
                slot.iconVisual.Brush(nullptr);
                slot.labelVisual.Brush(nullptr);
                continue;
            }
            const InstalledApp& entry = *visibleEntries[i];
            const PointF cell = SlotCellOrigin(grid, u);
            slot.visible = true;
            slot.cellX = cell.x;
            slot.cellY = cell.y;
            slot.cellWidth = grid.cellWidth;
            slot.cellHeight = grid.cellHeight;
            slot.iconSize = grid.iconSize;
            slot.centerX = cell.x + grid.cellWidth / 2.0f;
            // The icon's centre is 6 DIP below the cell's top plus half the icon.
            slot.centerY = cell.y + 6.0f + grid.iconSize / 2.0f;
            // The magnify state starts at rest; UpdateTileTransforms applies the real values once
            // every slot is placed.
            slot.scale = 1.0f;
            slot.offsetX = slot.offsetY = 0.0f;
            slot.slotVisual.IsVisible(true);
            // Composition takes pixels, so each offset and size is its DIP value times the scale.
            slot.slotVisual.Offset({cell.x * s, cell.y * s, 0.0f});
            slot.slotVisual.Size({grid.cellWidth * s, grid.cellHeight * s});

            const std::wstring key = AllAppsTileIconKey(entry, grid.iconPx, useMacIcons, dark);
            if (key != slot.surfaceKey) {
                slot.surfaceKey = key;
                const uint64_t before = tickCount();
                // The shell takes tens of milliseconds an icon and each file
                // probe a round trip: what memory does not have, the icon
                // workers read from the disk cache or extract, and the tile
                // shows its placeholder until they answer. An icon asked for
                // while the panel is open is not asked for again at every
                // keystroke that brings its tile back, only at the next opening.
                const int count = FolderCountOf(entry);
                // A key already marked missing skips both the lookup and the request, unless the
                // loader now holds its pixels. In that case the mark is dropped and the icon is
                // looked up normally.
                bool asked = iconsMissing.count(key) != 0;
                if (asked && iconLoader->HasTilePixels(entry.launchId, entry.targetPath, grid.iconPx, useMacIcons)) {
                    iconsMissing.erase(key);
                    asked = false;
                }
                IconSurfaceRef icon;
                if (!asked) {
                    icon = iconLoader->FindTileSurface(entry.launchId, entry.name, entry.targetPath, grid.iconPx,
                                                       useMacIcons, count);
                }
                slot.iconPending = !icon;
                if (!icon) {
                    // Each icon is requested only while it is not marked. A marked key waits for
                    // OnIconsReady or the next opening.
                    if (!asked) toRequest.push_back(&entry);
                    // Only a visible panel marks keys. Rebuilds while hidden, such as the
                    // prebuild, look the icon up and ask again each time.
                    if (visible) iconsMissing.insert(key);
                    icon = iconLoader->PlaceholderTile(grid.iconPx, useMacIcons, count);
                    ++miss;
                }
                // The time counts the lookup and, when the lookup failed, the placeholder too.
                const uint64_t took = tickCount() - before;
                ShowIcon(*composition, slot, icon);
                ++iconCalls;
                iconMs += took;
                if (slot.iconPending || took > kSlowIconMs) ++slow;
            }

            // The first label is always drawn, so every rebuild moves on.
            const bool mayDraw =
                pace == LabelPace::AllNow ||
                (labelsLeft == 0 && (u == 0 || std::chrono::steady_clock::now() - began < kTileWorkShare));
            // Once one label is left, labelsLeft makes mayDraw false for the rest of a spread-out
            // page. Names whose pixels are already kept still show at once; only new drawing
            // waits.
            if (!ShowTileLabel(slot, entry, mayDraw)) ++labelsLeft;
        }
        // Each goes before the queue: the last first, so the page fills from its top.
        for (auto it = toRequest.rbegin(); it != toRequest.rend(); ++it) {
            iconLoader->RequestTileAsync((*it)->launchId, (*it)->targetPath, (*it)->name, grid.iconPx, useMacIcons);
        }
        UpdateTileTransforms();
        // The labels left over go on in OnIconsReady, which this message reaches through
        // HandleMessage.
        if (labelsLeft > 0 && Window()) PostMessageW(Window(), WM_ALLAPPS_ICONS_READY, 0, 0);
        LogMessage(
            L"AllApps perf: rebuild tiles done +%llu ms (px=%d, iconCalls=%d, iconMs=%llu, slow=%d, miss=%d, "
            L"labelsLeft=%d)",
            static_cast<unsigned long long>(tickCount() - start), grid.iconPx, iconCalls,
            static_cast<unsigned long long>(iconMs), slow, miss, labelsLeft);
    } catch (const comp::HResultError& error) {
        // A composition error leaves the page as far as it got, and is only logged.
        LogMessage(L"AllAppsWindow::RebuildPageVisuals winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

// Draws the pending labels first, then swaps in pending icons whose pixels have arrived. Before
// each piece of work it checks the time share; when the share is spent it posts itself again and
// returns.
void AllAppsWindow::OnIconsReady() {
    if (!composition || !iconLoader || !TileSlotsBuilt()) return;
    try {
        const auto start = std::chrono::steady_clock::now();
        const auto goOnLater = [&] {
            // The first check comes right after start, so every message does at least one piece of
            // work, and the chain of posts always moves on.
            if (std::chrono::steady_clock::now() - start <= kTileWorkShare) return false;
            if (Window()) PostMessageW(Window(), WM_ALLAPPS_ICONS_READY, 0, 0);
            return true;
        };
        const AllAppsGrid grid = GridFor(panelWidth, panelHeight, scale);
        const bool dark = GlassDark();
        for (int u = 0; u < kSlotsPerPage; ++u) {
            AllAppsTileSlot& slot = tileSlots[static_cast<size_t>(u)];
            const size_t i = static_cast<size_t>(page) * kSlotsPerPage + static_cast<size_t>(u);
            if (!slot.visible || !slot.labelPending || i >= visibleEntries.size()) continue;
            if (goOnLater()) return;
            ShowTileLabel(slot, *visibleEntries[i], true);
        }
        for (int u = 0; u < kSlotsPerPage; ++u) {
            AllAppsTileSlot& slot = tileSlots[static_cast<size_t>(u)];
            const size_t i = static_cast<size_t>(page) * kSlotsPerPage + static_cast<size_t>(u);
            if (!slot.visible || !slot.iconPending || i >= visibleEntries.size()) continue;
            const InstalledApp& entry = *visibleEntries[i];
            // A pending slot whose key no longer matches, because the size or theme changed, is
            // skipped. So is one whose pixels are not in memory yet. Neither uses any of the time
            // share.
            if (slot.surfaceKey != AllAppsTileIconKey(entry, grid.iconPx, useMacIcons, dark) ||
                !iconLoader->HasTilePixels(entry.launchId, entry.targetPath, grid.iconPx, useMacIcons)) {
                continue;
            }
            if (goOnLater()) return;
            IconSurfaceRef icon = iconLoader->FindTileSurface(entry.launchId, entry.name, entry.targetPath, grid.iconPx,
                                                              useMacIcons, FolderCountOf(entry));
            // The lookup can still fail. The slot then stays pending for a later message.
            if (!icon) continue;
            ShowIcon(*composition, slot, icon);
            slot.iconPending = false;
            // Dropping the mark lets the next rebuild with this key look the icon up directly.
            iconsMissing.erase(slot.surfaceKey);
        }
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::OnIconsReady winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

// Checks three places in turn: the page's brushes by name, then the host's kept pixels by piece
// key, then a fresh drawing when mayDraw allows it.
bool AllAppsWindow::ShowTileLabel(AllAppsTileSlot& slot, const InstalledApp& entry, bool mayDraw) {
    // cacheLabelPx is the size RebuildPageVisuals last set. The page cache can key on the name
    // alone because it is cleared whenever that size, the theme or the scale changes.
    const SIZE labelPx = cacheLabelPx;
    auto cached = tileSurfaceCache.find(entry.name);
    if (cached == tileSurfaceCache.end()) {
        // A name drawn once keeps its pixels in the host's cache past this
        // page's own label surfaces: typing brings the same names back.
        const std::wstring pieceKey = LabelPieceKey(entry.name, labelPx, scale, cacheDark);
        const raster::Image* pixels = composition->paintedPixels.Find(pieceKey);
        // With no kept pixels and no permission to draw, the old brush is cleared and the slot
        // waits for OnIconsReady.
        if (!pixels && !mayDraw) {
            slot.labelPending = true;
            slot.labelVisual.Brush(nullptr);
            return false;
        }
        const comp::CompositionDrawingSurface surface = composition->CreateDrawingSurface(labelPx.cx, labelPx.cy);
        // Drawing happens only when a surface could be made. The text format is made on first need
        // and is reset together with the cache.
        if (surface && !pixels) {
            if (!tileLabelFormat) tileLabelFormat = MakeTileLabelFormat(device->dwriteFactory.Get(), scale);
            pixels = composition->paintedPixels.Keep(
                pieceKey, PaintTileLabel(device ? device->dwriteFactory.Get() : nullptr, entry.name,
                                         tileLabelFormat.Get(), labelPx, cacheDark, scale));
        }
        // If the surface could not be made, nothing is cached. The slot gets a null brush below,
        // is not marked pending, and the call still returns true.
        if (surface && pixels) {
            composition->PaintPixels(surface, *pixels);
            SurfaceBrush label;
            label.Take(*composition, surface);
            cached = tileSurfaceCache.emplace(entry.name, std::move(label)).first;
        }
    }
    slot.labelPending = false;
    slot.labelVisual.Brush(cached != tileSurfaceCache.end() ? cached->second.brush : nullptr);
    slot.labelVisual.Size({static_cast<float>(labelPx.cx), static_cast<float>(labelPx.cy)});
    return true;
}

// Returns a blank image of the requested size when there is no factory or format, or when the
// layout fails.
raster::Image PaintTileLabel(IDWriteFactory* factory, const std::wstring& name, IDWriteTextFormat* format, SIZE px,
                             bool dark, float scale) {
    raster::Image pixels(px.cx, px.cy);
    ComPtr<IDWriteTextLayout> layout;
    if (!factory || !format ||
        FAILED(factory->CreateTextLayout(name.c_str(), static_cast<UINT32>(name.size()), format,
                                         static_cast<float>(px.cx), static_cast<float>(px.cy), &layout))) {
        return pixels;
    }
    // A soft shadow a little under the name keeps it readable on any wallpaper.
    const float drop = 0.8f * scale;
    // The shadow is filled first, shifted down by `drop` pixels, and the name is filled over it
    // with no shift.
    FillCoverage(pixels.View(), TextLayoutCoverage(factory, layout.Get(), 0.0f, drop, 1.0f),
                 ToPixel(Pick(dark, {0, 0, 0, 0.55f}, {1, 1, 1, 0.65f})));
    FillCoverage(pixels.View(), TextLayoutCoverage(factory, layout.Get(), 0.0f, 0.0f, 1.0f),
                 ToPixel(Pick(dark, {0.97f, 0.98f, 1.00f, 0.98f}, {0.06f, 0.08f, 0.12f, 0.98f})));
    return pixels;
}

// Hides the highlight when no tile is hovered. Otherwise it places the highlight under the hovered
// tile and raises that tile above its neighbours.
void AllAppsWindow::RedrawHover() {
    if (!composition || !hoverView.sprite) return;
    try {
        // A slot out of range, or past the last entry on a short last page, has nothing to
        // highlight.
        if (hoveredSlot < 0 || hoveredSlot >= kSlotsPerPage ||
            static_cast<size_t>(page) * kSlotsPerPage + static_cast<size_t>(hoveredSlot) >= visibleEntries.size()) {
            hoverView.sprite.IsVisible(false);
            return;
        }
        const AllAppsGrid grid = GridFor(panelWidth, panelHeight, scale);
        const HoverPlacement place = HoverPlacementFor(grid, hoveredSlot, scale);
        const bool dark = GlassDark();
        // The surface is painted again only when its size or the theme changes. Otherwise the
        // sprite is only moved.
        if (!hoverView.surface || hoverView.width != place.width || hoverView.height != place.height ||
            hoverSurfaceDark != dark) {
            comp::CompositionDrawingSurface surface = composition->CreateDrawingSurface(place.width, place.height);
            if (surface) {
                // If the surface could not be made, the previous surface stays, and the sprite is
                // still placed and shown.
                DrawIntoSurface(*composition, surface, place.width, place.height, dark, scale);
                hoverView.Show(*composition, surface, place.width, place.height);
                hoverSurfaceDark = dark;
            }
        }
        hoverView.sprite.Size({static_cast<float>(place.width), static_cast<float>(place.height)});
        hoverView.sprite.Offset({place.x, place.y, 0.0f});
        hoverView.sprite.IsVisible(true);
        AllAppsTileSlot& slot = tileSlots[static_cast<size_t>(hoveredSlot)];
        // Moving the slot to the top of the tile container draws the hovered tile over its
        // neighbours. It is done only once for each new slot.
        if (hoveredSlot != hoverDrawnSlot && tileContainer && slot.slotVisual) {
            tileContainer.Children().Remove(slot.slotVisual);
            tileContainer.Children().InsertAtTop(slot.slotVisual);
            hoverDrawnSlot = hoveredSlot;
        }
    } catch (const comp::HResultError& error) {
        LogMessage(L"AllAppsWindow::RedrawHover winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}
