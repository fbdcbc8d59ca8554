/*
 * Pure layout arithmetic in content DIP, shared by painting, the frame step and hit testing, so
 * each of them places the same things in the same spots. The panel size is derived from the work
 * area and then clamped. The grid is derived from the panel, and the icon pixel size from the
 * grid. The index bar, tabs and page dots are centred in the panel width. The hover fields turn a
 * distance from the pointer into a scale and offset through Gaussian falloffs.
 */
#include "allapps/AllAppsGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// The space above the grid (search box and tabs) and below it (index bar, dots, footer).
constexpr float kGridVerticalChrome = 208.0f;
constexpr float kLargestHoverScale = 1.42f;
constexpr float kHoverSigmaSquaredTwice = 26450.0f;  // 2 x 115²
constexpr float kLetterSigmaSquaredTwice = 3528.0f;  // 2 x 42²
}  // namespace

// std::lround rounds halfway cases away from zero, so 2.5 gives 3 and -2.5 gives -3.
int RoundPx(float value) { return static_cast<int>(std::lround(value)); }

// Six columns in the width left after 28 DIP margins on each side, and four rows in the height
// left after the chrome. For a 780 x 572 panel: cells are 120.67 x 91, the icon is min(91 x 0.54,
// 50) = 49.14 DIP, and at scale 1.5 iconPx = round(49.14 x 1.42 x 1.5) = 105.
AllAppsGrid GridFor(float w, float h, float scale) {
    AllAppsGrid grid;
    grid.cellWidth = std::max(w - 56.0f, 100.0f) / kGridColumns;
    grid.cellHeight = std::max(h - kGridVerticalChrome, 100.0f) / 4.0f;
    grid.iconSize = std::max(std::min(std::min(grid.cellWidth, grid.cellHeight) * 0.54f, 50.0f), 28.0f);
    grid.iconPx = std::clamp(RoundPx(grid.iconSize * kLargestHoverScale * scale), 48, 128);
    return grid;
}

// Slot 7 falls in column 1, row 1.
PointF SlotCellOrigin(const AllAppsGrid& grid, int slot) {
    return {kGridLeft + static_cast<float>(slot % kGridColumns) * grid.cellWidth,
            kGridTop + static_cast<float>(slot / kGridColumns) * grid.cellHeight};
}

HoverPlacement HoverPlacementFor(const AllAppsGrid& grid, int slot, float s) {
    HoverPlacement placement;
    placement.width = std::max(RoundPx((grid.cellWidth - 6.0f) * s), 8);
    placement.height = std::max(RoundPx((grid.cellHeight - 6.0f) * s), 8);
    // Inset, grid origin and 3 DIP of centring.
    placement.x = (static_cast<float>(slot % kGridColumns) * grid.cellWidth + 47.0f) * s;
    placement.y = (static_cast<float>(slot / kGridColumns) * grid.cellHeight + 119.0f) * s;
    return placement;
}

PanelSize PanelSizeFor(int workWidth, int workHeight, float s, float dockReserve) {
    PanelSize size;
    // The width is the work area in DIP less 64, kept between 360 and 780. The height is the work
    // area less the dock reserve and 24, kept between 320 and 572.
    size.width = std::max(std::min(static_cast<float>(workWidth) / s - 64.0f, 780.0f), 360.0f);
    size.height = std::max(std::min(static_cast<float>(workHeight) / s - dockReserve - 24.0f, 572.0f), 320.0f);
    return size;
}

RECT AllAppsWindowRect(const RECT& work, const RECT& monitorRect, PanelSize panel, float s, float dockReserve) {
    const int width = RoundPx((panel.width + 2 * kAllAppsInsetDip) * s);
    const int height = RoundPx((panel.height + 2 * kAllAppsInsetDip) * s);
    const int x = work.left + (work.right - work.left - width) / 2;
    // The window sits either just under the work-area top, which nets 8 DIP upward, or with its
    // bottom (dockReserve - 2) DIP above the monitor bottom, whichever is lower.
    const int y = std::max(work.top + RoundPx(8.0f * s) - RoundPx(16.0f * s),
                           monitorRect.bottom - height - RoundPx((dockReserve + 14.0f - 16.0f) * s));
    return {x, y, x + width, y + height};
}

RECT EffectiveWorkArea(const RECT& work, const RECT& monitorRect, bool hideTaskbar, float s) {
    RECT result = work;
    const int gap = monitorRect.bottom - work.bottom;
    // A gap of zero or less means the taskbar is not at the bottom, so the work area is kept as it
    // is.
    if (hideTaskbar && gap > 0 && gap <= static_cast<int>(s * 96.0f)) result.bottom = monitorRect.bottom;
    return result;
}

// Repeats PanelSizeFor's clamping, so prewarmed icons get the same pixel size the panel will later
// ask for.
int PrewarmIconPx(int workWidth, int workHeight, float s, float dockReserve) {
    const float width = std::min(static_cast<float>(workWidth) / s - 64.0f, 780.0f);
    const float height = std::min(static_cast<float>(workHeight) / s - dockReserve - 24.0f, 572.0f);
    return GridFor(std::max(width, 360.0f), std::max(height, 320.0f), s).iconPx;
}

IndexBarLayout IndexBarFor(float w, size_t letterCount) {
    IndexBarLayout bar;
    const float n = static_cast<float>(std::max<size_t>(letterCount, 1));
    // Cells are at most 28 DIP, and narrower when many letters share the bar. At w = 780, 27
    // letters give 724 / 27 ≈ 26.8 DIP each. A count of 0 is treated as 1.
    bar.cell = std::min((std::max(w - 48.0f, 160.0f) - 8.0f) / n, 28.0f);
    bar.width = n * bar.cell + 8.0f;
    bar.left = (w - bar.width) * 0.5f;
    return bar;
}

float LetterCenterX(const IndexBarLayout& bar, size_t letter) {
    return bar.left + 4.0f + (static_cast<float>(letter) + 0.5f) * bar.cell;
}

TabLayout TabsFor(float w) {
    TabLayout tabs;
    // Eight tabs with seven 7 DIP gaps (49 DIP in all), each tab at most 64 DIP wide. At w = 780
    // the tabs are 64 DIP wide and the row starts at (780 - 561) / 2 = 109.5.
    tabs.width = std::min((std::max(w - 36.0f, 160.0f) - 49.0f) / 8.0f, 64.0f);
    tabs.left = (w - (8.0f * tabs.width + 49.0f)) / 2.0f;
    return tabs;
}

float TabLeft(const TabLayout& tabs, int tab) { return tabs.left + static_cast<float>(tab) * (tabs.width + 7.0f); }

HoverTarget GridHoverTarget(float dx, float dy, float a) {
    HoverTarget target;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // Gaussian falloff with sigma 115 DIP. At a = 1, the tile under the pointer grows to 1.42, and
    // one 115 DIP away grows to about 1.255.
    const float g = std::exp(-(dist * dist) / kHoverSigmaSquaredTwice);
    target.scale = 1.0f + 0.42f * a * g;
    target.y = -4.0f * a * g;
    // Tiles more than 4 DIP away are also pushed outward along the line from the pointer, most
    // strongly at mid range: at 115 DIP the push is about 1.19 DIP. Close to the pointer, dividing
    // by dist is skipped.
    if (dist > 4.0f) {
        const float push = std::exp(-dist / 150.0f) * (1.0f - g) * 6.5f * a;
        target.x = dx / dist * push;
        target.y += dy / dist * push;
    }
    return target;
}

LetterTarget IndexLetterTarget(float u, float ia) {
    const float a = std::exp(-(u * u) / kLetterSigmaSquaredTwice);
    // At u = 0 and full intensity, the letter grows to 1.78 and rises 10.5 DIP. The falloff has
    // sigma 42 DIP.
    return {1.0f + 0.78f * ia * a, -10.5f * ia * a};
}

float PageDotCenterX(int dot, int dotCount, int stripWidth, float s) {
    // Dots are 14 x scale pixels apart, and the group is centred in the strip.
    return static_cast<float>(dot) * 14.0f * s +
           (static_cast<float>(stripWidth) - static_cast<float>(dotCount - 1) * 14.0f * s) / 2.0f;
}

std::vector<int> SortIndexLettersByScale(std::vector<int> order, const std::vector<float>& letterScales,
                                         int hoveredLetter) {
    auto scaleOf = [&](int i) {
        // An index outside letterScales counts as scale 1.
        return i >= 0 && static_cast<size_t>(i) < letterScales.size() ? letterScales[static_cast<size_t>(i)] : 1.0f;
    };
    std::stable_sort(order.begin(), order.end(), [&](int i, int j) {
        const float si = scaleOf(i);
        const float sj = scaleOf(j);
        // Scales within 0.005 of each other count as equal. In that case the hovered letter sorts
        // last so it is painted on top, and stable_sort keeps the other ties in their given order.
        if (std::fabs(si - sj) > 0.005f) return si < sj;
        return i != hoveredLetter && j == hoveredLetter;
    });
    return order;
}
