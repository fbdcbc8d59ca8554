/*
 * Keeps one composition visual per dock item, in item order, and picks each item's icon surface.
 * Rebuild and SyncAfterReorder keep the visuals vector index-aligned with the item list, reusing
 * visuals by item id. UpdateIcon sets the icon now or, under Lookup::Later, only marks the visual
 * stale. FetchStale, MarkArrived and NoteAllReady then finish those lookups a few per frame:
 * MarkArrived marks stale the icons whose loader request is done, FetchStale looks them up, and
 * NoteAllReady logs once when none is missing. CreateSharedSurfaces must run before Rebuild so new
 * indicators and separators have surfaces to use.
 */
#include "dock/DockIconRow.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "app/StartupLog.h"
#include "apps/CompositionIconHost.h"
#include "platform/Log.h"
#include "render/GradientPixels.h"

namespace {

// The style suffix goes into every icon key, so switching style changes each key and forces a new
// lookup.
std::wstring StyleSuffix(bool mac) { return mac ? L"#mac" : L"#win"; }

}  // namespace

// Builds new visuals only for ids not seen before. Existing ones are moved over with their icon
// state, so an unchanged icon is not drawn again. Does nothing until root exists, for example
// after Clear.
void DockIconRow::Rebuild(const std::vector<DockItem>& items, int px, bool mac, Lookup lookup) {
    rebuildPending = false;
    if (!root) return;
    const comp::Compositor& compositor = composition->compositor;

    std::unordered_map<uint64_t, DockItemVisual> previous;
    // With duplicate ids, the later visual overwrites the earlier one in the map. Visuals left in
    // previous after the loop belong to removed items and are released when the function returns.
    for (auto& visual : visuals) previous[visual.id] = std::move(visual);
    visuals.clear();
    // Every container is detached and inserted again below in item order. Each InsertAtTop goes
    // above the last, so later items are drawn over earlier ones.
    root.Children().RemoveAll();

    for (const DockItem& item : items) {
        DockItemVisual visual;
        auto found = previous.find(static_cast<uint64_t>(item.id));
        if (found != previous.end()) {
            visual = std::move(found->second);
            previous.erase(found);
        } else {
            visual.id = static_cast<uint64_t>(item.id);
            visual.container = compositor.CreateContainerVisual();
            if (item.kind == DockItemKind::Separator) {
                visual.separator = compositor.CreateSpriteVisual();
                auto brush = compositor.CreateSurfaceBrush();
                // A separator made before CreateSharedSurfaces has run gets a brush with no
                // surface. CreateSharedSurfaces later points it at the surface.
                if (separatorSurface) brush.Surface(separatorSurface);
                brush.Stretch(comp::CompositionStretch::Fill);
                visual.separator.Brush(brush);
                visual.container.Children().InsertAtTop(visual.separator);
            } else {
                visual.icon = compositor.CreateSpriteVisual();
                visual.indicator = compositor.CreateSpriteVisual();
                visual.indicator.IsVisible(false);
                visual.container.Children().InsertAtTop(visual.icon);
                visual.container.Children().InsertAtTop(visual.indicator);
            }
        }

        // Runs for reused visuals too, so a changed key, such as a new size or style, is caught
        // here or marked stale under Later.
        UpdateIcon(item, visual, px, mac, lookup);
        if (visual.indicator) {
            // Only running apps show a pill. Minimized takes precedence over active, and active
            // over running.
            const bool show = item.kind == DockItemKind::App && item.running;
            visual.indicator.IsVisible(show);
            const comp::CompositionDrawingSurface& pill = item.allMinimized ? pillMinimizedSurface
                                                          : item.active     ? pillActiveSurface
                                                                            : pillRunningSurface;
            // The pill brush is replaced only while shown. A hidden indicator keeps its old brush.
            if (show && pill) {
                auto brush = compositor.CreateSurfaceBrush(pill);
                brush.Stretch(comp::CompositionStretch::Fill);
                visual.indicator.Brush(brush);
            }
        }
        root.Children().InsertAtTop(visual.container);
        visuals.push_back(std::move(visual));
    }
}

// Two checks decide whether to look an icon up: its key differs from visual.iconKey, or the visual
// is stale.
void DockIconRow::UpdateIcon(const DockItem& item, DockItemVisual& visual, int px, bool mac, Lookup lookup) {
    if (item.kind == DockItemKind::Separator) return;
    const std::wstring style = StyleSuffix(mac);
    const std::wstring size = std::to_wstring(px);
    auto setIcon = [&](const IconSurfaceRef& surface) {
        comp::CompositionDrawingSurface drawing = CompositionSurfaceOf(surface);
        if (!drawing || !visual.icon) return false;
        auto brush = composition->compositor.CreateSurfaceBrush(drawing);
        brush.Stretch(comp::CompositionStretch::Fill);
        visual.icon.Brush(brush);
        return true;
    };
    // The bin's fullness is asked for only when it is looked up.
    std::wstring key = item.kind == DockItemKind::App
                           ? item.key + L"#" + size + (item.windows.empty() ? L"#p" : L"#w") + style
                       : item.kind == DockItemKind::RecycleBin
                           ? std::wstring(visual.binFull ? L"bin_full@" : L"bin_empty@") + size + style
                       : item.kind == DockItemKind::Settings ? L"settings@" + size + style
                                                             : L"launchpad@" + size + style;
    // Under Later, the key is the only thing compared. With px 48 and mac, an app with windows
    // gets key+"#48#w#mac"; a changed count or style makes a new key and marks both the visual and
    // the row stale. A recycle bin compares against its last known fullness, since fullness is not
    // asked for here.
    if (lookup == Lookup::Later) {
        if (key != visual.iconKey) visual.stale = stale = true;
        return;
    }
    // Consuming the flag here means a stale visual is looked up once, even if the key matches.
    const bool stale = std::exchange(visual.stale, false);
    switch (item.kind) {
        case DockItemKind::App:
            if (key == visual.iconKey && !stale) break;
            if (IconSurfaceRef surface = iconLoader->GetIconSurface(item.key, item.path, item.label, px, mac);
                surface && setIcon(surface)) {
                visual.missing = false;
            } else {
                // The key is still recorded below, so later calls do not request the icon again.
                // MarkArrived marks it stale once the loader stops waiting, and only then is it
                // looked up again.
                visual.missing = true;
                iconLoader->RequestAsync(item.key, item.path, item.label, px, mac);
            }
            visual.iconKey = key;
            break;
        case DockItemKind::RecycleBin: {
            bool full = false;
            // Fullness comes from the loader, so the key is rebuilt from the real state and may
            // differ from the guess made under Later.
            IconSurfaceRef surface = iconLoader->GetRecycleBinSurface(px, mac, &full);
            key = std::wstring(full ? L"bin_full@" : L"bin_empty@") + size + style;
            // The key and fullness are kept only when the surface was set. A failure leaves them
            // unchanged, so the next call tries again.
            if ((key != visual.iconKey || full != visual.binFull) && surface && setIcon(surface)) {
                visual.iconKey = key;
                visual.binFull = full;
            }
            break;
        }
        case DockItemKind::Settings:
        case DockItemKind::Launchpad:
            // Stale is not checked here: these icons depend only on size and style, which are
            // already in the key.
            if (key == visual.iconKey) break;
            if (IconSurfaceRef surface = item.kind == DockItemKind::Settings ? iconLoader->GetSettingsSurface(px, mac)
                                                                             : iconLoader->GetLaunchpadSurface(px, mac);
                surface && setIcon(surface)) {
                // Unlike apps, the key is recorded only on success, so a failed lookup is retried
                // on every Now update.
                visual.iconKey = key;
            }
            break;
        case DockItemKind::Separator:
            break;
    }
}

namespace {

// The share of a frame that icons looked up again may take.
constexpr double kIconShareMs = 4.0;

// Current time in milliseconds from the performance counter, used only to measure a span within
// one call.
double NowMs() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

}  // namespace

// Does nothing unless some visual was marked stale.
void DockIconRow::FetchStale(const std::vector<DockItem>& items, int px, bool mac) {
    if (!stale) return;
    const double start = NowMs();
    bool looked = false;
    bool left = false;
    // Items and visuals are paired by index. Any extra on either side is skipped.
    const size_t count = std::min(visuals.size(), items.size());
    for (size_t i = 0; i < count; ++i) {
        if (!visuals[i].stale) continue;
        // At least one a frame, however slow: a drawing of a new size takes
        // longer than the share, and the icons must come all the same.
        if (looked && NowMs() - start >= kIconShareMs) {
            left = true;
            break;
        }
        looked = true;
        UpdateIcon(items[i], visuals[i], px, mac, Lookup::Now);
    }
    // The row stays stale only when the loop stopped early. If the flag was set but no visual was
    // stale, it is cleared here.
    stale = left;
    if (!left) NoteAllReady();
}

void DockIconRow::NoteAllReady() {
    // Runs only while startup is waiting, so the mark is logged at most once per
    // LogMissingAtFirstFrame.
    if (!pendingAtStart) return;
    for (const auto& visual : visuals) {
        // Icons still being fetched, or looked up but not yet set, keep startup pending.
        if (visual.missing || visual.stale) return;
    }
    pendingAtStart = false;
    StartupLog::Mark(L"all dock icons ready");
}

// Reorders the visuals to follow items by id without touching the composition tree. A count
// mismatch falls back to a full Rebuild.
void DockIconRow::SyncAfterReorder(const std::vector<DockItem>& items, int px, bool mac) {
    if (visuals.size() != items.size()) {
        Rebuild(items, px, mac);
        return;
    }
    std::unordered_map<uint64_t, DockItemVisual> byId;
    for (auto& visual : visuals) byId[visual.id] = std::move(visual);
    std::vector<DockItemVisual> ordered;
    ordered.reserve(items.size());
    for (const DockItem& item : items) {
        auto found = byId.find(static_cast<uint64_t>(item.id));
        if (found == byId.end()) {
            // On an unknown id, every visual is put back, both those already ordered and those
            // still in the map. Rebuild can then reuse them by id and create only the new one.
            for (auto& entry : byId) ordered.push_back(std::move(entry.second));
            visuals = std::move(ordered);
            Rebuild(items, px, mac);
            return;
        }
        ordered.push_back(std::move(found->second));
        byId.erase(found);
    }
    // Only the vector is reordered here. Z-order in root is not changed.
    visuals = std::move(ordered);
}

// Creates three pill surfaces (running, active, minimized), each with its own size and colours,
// plus the separator surface. Must run before the first Rebuild, and again after the device is
// replaced.
void DockIconRow::CreateSharedSurfaces(float scale) {
    pillRunningSurface = CreatePillSurface(scale, 9.5f, 3.0f, D2D1::ColorF(0, 0, 0, 0.30f), 0.65f,
                                           D2D1::ColorF(0.95f, 0.97f, 1.0f, 0.90f));
    pillActiveSurface = CreatePillSurface(scale, 13.5f, 3.2f, D2D1::ColorF(0.42f, 0.78f, 1.0f, 0.48f), 1.0f,
                                          D2D1::ColorF(1.0f, 1.0f, 1.0f, 0.99f));
    pillMinimizedSurface = CreatePillSurface(scale, 10.5f, 3.2f, D2D1::ColorF(0.06f, 0.48f, 1.0f, 0.50f), 1.0f,
                                             D2D1::ColorF(0.14f, 0.62f, 1.0f, 1.0f));
    // Example: at scale 1.5, width is max(4, 3) = 4 and height max(24, 54) = 54. The corner radius
    // of w/2 rounds both ends fully.
    int width = std::max(4, static_cast<int>(std::lround(2.0f * scale)));
    int height = std::max(24, static_cast<int>(std::lround(36.0f * scale)));
    separatorSurface = composition->CreateDrawingSurface(width, height);
    if (separatorSurface) {
        raster::Image pixels(width, height);
        const float w = static_cast<float>(width);
        FillRoundedRect(pixels, {0, 0, w, static_cast<float>(height)}, w / 2.0f, w / 2.0f,
                        PremultipliedPixel(1.0f, 1.0f, 1.0f, 0.38f));
        composition->PaintPixels(separatorSurface, pixels);
    }
    // Separator visuals made before a device loss keep their brushes: point them at the new surface.
    for (DockItemVisual& visual : visuals) {
        // Without a surface, the old brushes are left as they are.
        if (!visual.separator || !separatorSurface) continue;
        auto brush = composition->compositor.CreateSurfaceBrush(separatorSurface);
        brush.Stretch(comp::CompositionStretch::Fill);
        visual.separator.Brush(brush);
    }
}

// Sizes are in dip. A 1.5 dip margin surrounds the pill on each side, and the halo extends
// haloWidth into it.
comp::CompositionDrawingSurface DockIconRow::CreatePillSurface(float scale, float w, float h, D2D1_COLOR_F halo,
                                                               float haloWidth, D2D1_COLOR_F pill) {
    // The pixel size is twice the scaled dip size with its margin. Example: scale 1, w 9.5, h 3
    // gives 25 × 12 px, so fx = 2 and fy = 2.
    int pxWidth = std::max(16, static_cast<int>(std::lround(2.0f * scale * (w + 3.0f))));
    int pxHeight = std::max(8, static_cast<int>(std::lround(2.0f * scale * (h + 3.0f))));
    comp::CompositionDrawingSurface surface = composition->CreateDrawingSurface(pxWidth, pxHeight);
    // fx and fy turn dip into surface pixels and take up the rounding of the pixel size.
    float fx = static_cast<float>(pxWidth) / (w + 3.0f);
    float fy = static_cast<float>(pxHeight) / (h + 3.0f);
    if (!surface) return surface;
    // Pixels rather than a drawing: these stand in the first frame, before
    // anything has paid for the first drawing on the device.
    raster::Image pixels(pxWidth, pxHeight);
    // The halo's radius, origin and extent each grow by haloWidth, so it rings the pill evenly.
    // The pill is filled on top of it.
    const float r = h / 2.0f + haloWidth;
    FillRoundedRect(
        pixels,
        {(1.5f - haloWidth) * fx, (1.5f - haloWidth) * fy, (w + 2.0f * haloWidth) * fx, (h + 2.0f * haloWidth) * fy},
        r * fx, r * fy, PremultipliedPixel(halo.r, halo.g, halo.b, halo.a));
    FillRoundedRect(pixels, {1.5f * fx, 1.5f * fy, w * fx, h * fy}, h / 2.0f * fx, h / 2.0f * fy,
                    PremultipliedPixel(pill.r, pill.g, pill.b, pill.a));
    composition->PaintPixels(surface, pixels);
    return surface;
}

// Clearing the keys makes each key differ, so the next Now update looks every icon up again and
// the next Later update marks every visual stale.
void DockIconRow::EmptyKeys() {
    for (auto& visual : visuals) visual.iconKey.clear();
}

// The count sets pendingAtStart, which lets NoteAllReady later log when the last missing icon has
// come.
void DockIconRow::LogMissingAtFirstFrame() {
    size_t missing = 0;
    for (const auto& visual : visuals) missing += visual.missing ? 1 : 0;
    pendingAtStart = missing != 0;
    LogMessage(L"Dock startup: %llu icons missing from cache at first frame", static_cast<unsigned long long>(missing));
}

// Relies on visuals and items being index-aligned. The request key is built from the same key, px
// and mac that UpdateIcon passes to the loader.
bool DockIconRow::MarkArrived(const std::vector<DockItem>& items, int px, bool mac) {
    const size_t count = std::min(visuals.size(), items.size());
    bool arrived = false;
    for (size_t i = 0; i < count; ++i) {
        DockItemVisual& visual = visuals[i];
        // Only icons still missing and not yet marked are checked, so each arrival is marked once.
        if (!visual.missing || visual.stale) continue;
        const DockItem& item = items[i];
        // An icon whose request is still pending is left for a later call.
        if (iconLoader->IsPending(IconLoader::MakeRequestKey(item.key, px, mac))) continue;
        visual.stale = arrived = true;
    }
    if (arrived) stale = true;
    return arrived;
}

bool DockIconRow::RaiseToTop(int64_t id) {
    // An id of 0 means no item, so it never matches a visual.
    if (!root || id == 0) return false;
    for (const auto& visual : visuals) {
        if (visual.id != static_cast<uint64_t>(id) || !visual.container) continue;
        // Removing and inserting the container again places it last among root's children, above
        // every other item.
        root.Children().Remove(visual.container);
        root.Children().InsertAtTop(visual.container);
        return true;
    }
    return false;
}

// Releases the visuals and shared surfaces. With root null, Rebuild and RaiseToTop do nothing
// until root is set again.
void DockIconRow::Clear() {
    visuals.clear();
    separatorSurface = nullptr;
    pillMinimizedSurface = nullptr;
    pillActiveSurface = nullptr;
    pillRunningSurface = nullptr;
    root = nullptr;
}
