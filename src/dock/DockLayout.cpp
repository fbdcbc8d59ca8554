/*
 * Computes dock geometry in DockLayoutInput and DockLayoutResult. ShrinkToFit first scales icons
 * and gaps so the row fits maxWidth. Slots are then laid out centred on the screen, and each
 * non-separator icon is magnified by a Gaussian of its distance from the cursor. A gap can be
 * opened for dropped files. The dragged item follows the pointer and fades as it is lifted. The
 * query methods use the same widths, so hit tests and drop slots match what is drawn.
 */
#include "dock/DockLayout.h"

#include <algorithm>
#include <cmath>

#include "dock/DockItemKind.h"

namespace {

// Separators keep this width at every icon size and magnification.
constexpr float kSeparatorWidth = 14.0f;
constexpr float kMinIconSize = 16.0f;
constexpr float kMinSpacing = 2.0f;
// Below this the dock is too small for shrinking to make sense.
constexpr float kShrinkFloor = 120.0f;
// Added to each side of a slot by HitTestIcon.
constexpr float kSlotSlack = 3.0f;
// Extends hit testing below the bottom edge of the glass.
constexpr float kBelowGlassSlack = 4.0f;
// The pointer must pass a neighbour's centre by this many dip before the dragged item changes
// slot.
constexpr float kReorderHysteresis = 5.0f;
// A dragged icon starts fading once it is lifted this far, as a hint that
// letting go will unpin it.
constexpr float kFadeStartLift = 55.0f;
// A lift of 55 dip is full opacity, and the fade reaches its floor at 105 dip.
constexpr float kFadeDistance = 50.0f;
constexpr float kMinDragOpacity = 0.25f;

bool IsSeparator(int32_t kind) { return kind == static_cast<int32_t>(DockItemKind::Separator); }

float BaseWidth(int32_t kind, float iconSize) { return IsSeparator(kind) ? kSeparatorWidth : iconSize; }

// Icon edge length and gap after shrinking.
struct Sizes {
    float icon;
    float gap;
};

// Scales icons and gaps down together so a row of the given width fits the
// allowed glass width; the separator keeps its width.
Sizes ShrinkToFit(const DockLayoutInput& in, float rowWidth) {
    Sizes s{in.iconSize, in.spacing};
    // Example: maxWidth 1720, insetX 12 and a 2000 dip row give a ratio of 1696 / 1976 ≈ 0.858, so
    // 48 dip icons become about 41.2 and 8 dip gaps about 6.9. The floors of 16 and 2 keep the
    // result from getting smaller.
    if (rowWidth > in.maxWidth && in.maxWidth > kShrinkFloor) {
        const float ratio =
            std::max(in.maxWidth - 2.0f * in.insetX, 60.0f) / std::max(rowWidth - 2.0f * in.insetX, 1.0f);
        s.icon = std::max(ratio * s.icon, kMinIconSize);
        s.gap = std::max(ratio * s.gap, kMinSpacing);
    }
    return s;
}

}  // namespace

float DockLayoutInput::MeasureRowWidth(float icon, float gap) const {
    float w = 2.0f * insetX;
    if (kinds.empty()) return w;
    for (int32_t kind : kinds) w += BaseWidth(kind, icon);
    // Example: App, App, Separator, App at icon 48, gap 8 and inset 12 gives 24 + 144 + 14 + 24 =
    // 206.
    w += static_cast<float>(kinds.size() - 1) * gap;
    return w;
}

int DockLayoutInput::RoomForIcons() const {
    constexpr int kMostAtOnce = 4096;  // far past any screen's room
    // Each candidate count grows the row by full-size icons and gaps, shrinks it, and measures
    // again with the shrunken sizes. Once the 16 dip icon and 2 dip gap floors are reached, the
    // width keeps growing until the check fails.
    const auto fits = [this](int extra) {
        const float grown = MeasureRowWidth(iconSize, spacing) + static_cast<float>(extra) * (iconSize + spacing);
        const Sizes s = ShrinkToFit(*this, grown);
        // The separator keeps its width while the rest shrinks: a row that fits
        // overshoots by at most that much.
        return MeasureRowWidth(s.icon, s.gap) + static_cast<float>(extra) * (s.icon + s.gap) <=
               maxWidth + kSeparatorWidth;
    };
    // A linear search from zero, capped at kMostAtOnce. When maxWidth is 120 or less nothing
    // shrinks, so room only counts full-size icons.
    int room = 0;
    while (room < kMostAtOnce && fits(room + 1)) ++room;
    return room;
}

int DockLayoutInput::DropIndexForX(float x, int first, int count) const {
    const int n = static_cast<int>(kinds.size());
    const int lo = std::max(first, 0);
    const int hi = std::min(first + count, n);
    // An empty row or empty range returns the clamped first index.
    if (n <= 0 || count < 1 || lo >= hi) return lo;

    // Uses the unmagnified, shrunken row without any drop gap, so magnification does not move the
    // targets.
    const Sizes sz = ShrinkToFit(*this, MeasureRowWidth(iconSize, spacing));
    const float rowWidth = MeasureRowWidth(sz.icon, sz.gap);

    // Centres of the row as it would be without the dragged item in it, but with
    // its slot still taken, so the target slot does not jump while dragging.
    std::vector<float> centres;
    centres.reserve(kinds.size());
    float left = (screenWidth - rowWidth) * 0.5f + insetX;
    for (int i = 0; i < n; ++i) {
        const float w = BaseWidth(kinds[i], sz.icon);
        // The dragged item adds no centre, but left still advances past it. centres[cur] is then
        // the neighbour to its right and centres[cur-1] the one to its left.
        if (i != dragIndex) centres.push_back(left + w * 0.5f);
        left += w + sz.gap;
    }

    // k counts the centres to the pointer's left, which is the index the dragged item would take.
    int k = 0;
    for (float c : centres)
        if (c < x) ++k;

    if (dragIndex >= 0) {
        const int cur = std::clamp(dragIndex, lo, hi - 1);
        const int recorded = static_cast<int>(centres.size());
        // Example: dragIndex 2, and the pointer is 3 dip past item 3's centre. Then k is 3 and x
        // is below centres[2] + 5, so the item stays at 2.
        if (k == cur + 1 && cur < recorded && x < centres[cur] + kReorderHysteresis) {
            k = cur;
        } else if (k == cur - 1 && cur - 1 >= 0 && cur - 1 < recorded && x > centres[cur - 1] - kReorderHysteresis) {
            k = cur;
        }
    }
    return std::clamp(k, lo, hi - 1);
}

DockLayoutResult ComputeDockLayout(const DockLayoutInput& in) {
    DockLayoutResult r;
    const size_t n = in.kinds.size();
    if (n == 0) return r;

    const bool hasDrop = in.dropIndex >= 0;
    float rowWidth = in.MeasureRowWidth(in.iconSize, in.spacing);
    // The shrink accounts for the drop gap as well, so opening a gap can shrink icons.
    if (hasDrop) rowWidth += in.spacing + in.iconSize;
    const Sizes sz = ShrinkToFit(in, rowWidth);
    const float s = sz.icon;
    const float g = sz.gap;
    r.iconSize = s;

    // Example: s 48, insetY 8 gives height 64, corner radius min(19.2, 20) = 19.2, and y = 200 − 8
    // − 64 = 128 with the default band.
    r.height = 2.0f * in.insetY + s;
    r.cornerRadius = std::min(0.3f * r.height, 20.0f);
    r.y = in.bandHeight - in.bottomMargin - r.height;
    r.centerY = r.y + r.height * 0.5f;

    // Magnification follows the unmagnified centres, so the bell does not chase
    // its own growth.
    std::vector<float> baseCentres(n);
    float content = 0.0f;
    for (int32_t kind : in.kinds) content += BaseWidth(kind, s);
    content += static_cast<float>(n - 1) * g;
    if (hasDrop) content += g + s;
    // content leaves out the insets, so this left edge matches r.x + insetX for an unmagnified
    // row.
    float left = (in.screenWidth - content) * 0.5f;
    for (size_t i = 0; i < n; ++i) {
        // The drop gap is placed before the item at dropIndex.
        if (static_cast<int32_t>(i) == in.dropIndex) left += g + s;
        const float w = BaseWidth(in.kinds[i], s);
        baseCentres[i] = left + w * 0.5f;
        left += w + g;
    }

    // Magnification applies only while hovering. magnifyAmount is clamped to [0, 1].
    const float amount = (in.magnifyEnabled && in.hovering) ? std::clamp(in.magnifyAmount, 0.0f, 1.0f) : 0.0f;
    // The floor of 30 dip keeps the bell from getting too narrow.
    const float sigma = std::max(in.magnifySigma, 30.0f);

    r.items.resize(n);
    for (size_t i = 0; i < n; ++i) {
        DockItemLayout& item = r.items[i];
        // A separator keeps scale 1 and its fixed width. Its size is the icon size.
        if (IsSeparator(in.kinds[i])) {
            item.scale = 1.0f;
            item.size = s;
            item.width = kSeparatorWidth;
            continue;
        }
        float scale = 1.0f;
        if (amount > 0.001f && in.magnifyScale > 1.0f) {
            float w = 1.0f;
            // The dragged item gets weight 1, so it shows the full magnification wherever it is.
            if (static_cast<int32_t>(i) != in.dragIndex) {
                const float d = in.cursorX - baseCentres[i];
                // Example: with d and sigma both 110, w = e^−0.5 ≈ 0.61. At amount 1 and
                // magnifyScale 1.55, the scale is about 1.33.
                w = std::exp(-(d * d) / (2.0f * sigma * sigma));
            }
            scale = 1.0f + (in.magnifyScale - 1.0f) * amount * w;
        }
        item.scale = scale;
        item.size = scale * s;
        item.width = scale * s;
    }

    // Magnified widths widen the glass. It stays centred on the screen.
    float total = 2.0f * in.insetX;
    for (const DockItemLayout& item : r.items) total += item.width;
    total += static_cast<float>(n - 1) * g;
    if (hasDrop) total += g + s;
    r.width = total;
    r.x = (in.screenWidth - r.width) * 0.5f;

    left = r.x + in.insetX;
    for (size_t i = 0; i < n; ++i) {
        DockItemLayout& item = r.items[i];
        if (static_cast<int32_t>(i) == in.dropIndex) left += g + s;
        item.centerX = left + item.width * 0.5f;
        // A magnified icon grows upwards: its bottom stays on the glass.
        item.centerY = r.centerY - (item.size - s) * 0.5f;
        item.opacity = 1.0f;
        left += item.width + g;
    }

    // The dragged item's centreX is replaced by dragX, not offset, and its slot width stays in the
    // row.
    if (in.dragIndex >= 0 && static_cast<size_t>(in.dragIndex) < n) {
        DockItemLayout& dragged = r.items[in.dragIndex];
        dragged.centerX = in.dragX;
        dragged.centerY += in.dragOffsetY;
        // Example: a lift of 80 dip gives 1 − 25/50 = 0.5. At 130 dip the value −0.5 is clamped to
        // 0.25.
        if (in.dragOffsetY < -kFadeStartLift) {
            dragged.opacity =
                std::clamp(1.0f - (-in.dragOffsetY - kFadeStartLift) / kFadeDistance, kMinDragOpacity, 1.0f);
        }
    }
    return r;
}

// Lower indices are checked first. When gaps are under 6 dip, the widened slots of neighbours
// overlap, and the earlier item wins.
int DockLayoutResult::HitTestIcon(float px, float py, float tolerance) const {
    const float bottom = y + height + kBelowGlassSlack;
    for (size_t i = 0; i < items.size(); ++i) {
        const DockItemLayout& it = items[i];
        // The top edge follows each icon's drawn size, so a magnified icon is hit higher up.
        const float half = it.width * 0.5f + kSlotSlack;
        if (it.centerX - half <= px && px <= it.centerX + half && py >= it.centerY - (it.size * 0.5f + tolerance) &&
            py <= bottom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Returns the first index in range whose centre lies right of px, or end when none does. With
// count ≤ 0, first is returned unclamped.
int DockLayoutResult::SlotIndexAtX(float px, int first, int count) const {
    if (count <= 0) return first;
    const int end = std::min(first + count, static_cast<int>(items.size()));
    for (int i = std::max(first, 0); i < end; ++i) {
        if (items[i].centerX > px) return i;
    }
    return end;
}

// Example: icon 48 and margin 8 reserve 78 dip.
float LauncherReserveForDock(float iconSize, float bottomMargin) {
    constexpr float kExtraDip = 22.0f;
    return bottomMargin + iconSize + kExtraDip;
}
