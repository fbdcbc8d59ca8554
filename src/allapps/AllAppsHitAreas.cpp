/*
 * Maps a point in panel content DIP to the control under it, using the same numbers the painters
 * use: the grid's cells, the search box, the tabs, the footer, the index bar, and the page dots.
 * State fields such as page, entryCount, letterCount and the view flags decide which controls
 * exist. Every test returns -1 or false when nothing is hit.
 */
#include "allapps/AllAppsHitAreas.h"

#include <algorithm>
#include <cmath>

#include "allapps/AllAppsGeometry.h"

namespace {

constexpr int kSlotsPerPage = kGridColumns * 4;

// The same cell height GridFor computes, with the same 208 DIP of chrome.
float CellHeight(float h) { return std::max(h - 208.0f, 100.0f) / 4.0f; }

// The box is 120 to 400 DIP wide and centred: at w = 780 it spans 190 to 590.
float SearchWidth(float w) { return std::clamp(w - 160.0f, 120.0f, 400.0f); }

}  // namespace

int AllAppsHitAreas::HitTestTile(float x, float y) const {
    const float w = panelWidth;
    const float ch = CellHeight(panelHeight);
    if (x < kGridLeft || x >= w - kGridLeft || y < kGridTop || y >= kGridTop + 4.0f * ch) return -1;
    // With w = 780 the cells are 120.67 x 91. The point (300, 200) falls in column 2, row 1, which
    // is slot 8; on page 1 that is entry 32.
    const int column = static_cast<int>((x - kGridLeft) / ((w - 56.0f) / 6.0f));
    const int row = static_cast<int>((y - kGridTop) / ch);
    const int slot = column + kGridColumns * row;
    if (slot > kSlotsPerPage - 1) return -1;
    const size_t index = static_cast<size_t>(page) * kSlotsPerPage + static_cast<size_t>(slot);
    // Empty slots after the last entry on the last page hit nothing.
    return index < entryCount ? slot : -1;
}

bool AllAppsHitAreas::HitTestSearchBox(float x, float y) const {
    const float sw = SearchWidth(panelWidth);
    const float x0 = (panelWidth - sw) / 2.0f;
    return x >= x0 && x <= x0 + sw && y >= 18.0f && y <= 54.0f;
}

bool AllAppsHitAreas::HitTestSearchClear(float x, float y) const {
    if (searchEmpty) return false;
    const float sw = SearchWidth(panelWidth);
    const float x1 = (panelWidth - sw) / 2.0f + sw;
    // The clear button is a 26 DIP zone just inside the right end of the search box. It exists
    // only while there is text.
    return x >= x1 - 30.0f && x <= x1 - 4.0f && y >= 22.0f && y <= 50.0f;
}

int AllAppsHitAreas::HitTestCategoryTab(float x, float y) const {
    if (folderOpen || y < 62.0f || y > 90.0f) return -1;
    const TabLayout tabs = TabsFor(panelWidth);
    for (int i = 0; i < 8; ++i) {
        const float left = TabLeft(tabs, i);
        // Only the tab bodies hit; the 7 DIP gaps between tabs return -1.
        if (x >= left && x <= left + tabs.width) return i;
    }
    return -1;
}

bool AllAppsHitAreas::HitTestRestoreAll(float x, float y) const {
    if (!hiddenView || folderOpen || !anyHidden) return false;
    const float mid = panelWidth / 2.0f;
    return x >= mid + 29.5f && x <= mid + 145.5f && y >= panelHeight - 42.0f && y <= panelHeight - 10.0f;
}

bool AllAppsHitAreas::HitTestPowerButton(float x, float y) const {
    if (folderOpen) return false;
    // A 35 DIP square centred 26 DIP above the panel bottom. It is hidden while a folder is open.
    return std::fabs(x - panelWidth / 2.0f) <= 17.5f && std::fabs(y - (panelHeight - 26.0f)) <= 17.5f;
}

bool AllAppsHitAreas::HitTestCloseButton(float x, float y) const {
    return x >= panelWidth - 50.0f && x <= panelWidth - 12.0f && y >= 12.0f && y <= 42.0f;
}

int AllAppsHitAreas::HitTestFooterButton(float x, float y) const {
    if (y < panelHeight - 42.0f || y > panelHeight - 10.0f) return -1;
    // Two 132 DIP buttons in the footer band, 24 DIP in from each side: 0 is the left one, 1 the
    // right.
    if (x >= 24.0f && x <= 156.0f) return 0;
    if (x >= panelWidth - 156.0f && x <= panelWidth - 24.0f) return 1;
    return -1;
}

int AllAppsHitAreas::HitTestIndexLetter(float x, float y) const {
    const size_t n = letterCount;
    if (n < 2) return -1;
    const IndexBarLayout bar = IndexBarFor(panelWidth, n);
    // The 4 DIP padding at each end of the bar does not hit. A bar with fewer than two letters is
    // not drawn.
    if (x < bar.left + 4.0f || x >= bar.left + bar.width - 4.0f) return -1;
    if (y < panelHeight - 88.0f || y > panelHeight - 58.0f) return -1;
    const int letter = static_cast<int>((x - bar.left - 4.0f) / bar.cell);
    // The clamp keeps float rounding at the right edge from producing index n.
    return std::clamp(letter, 0, static_cast<int>(n) - 1);
}

bool AllAppsHitAreas::HitTestBackButton(float x, float y) const {
    return folderOpen && x >= 28.0f && x <= 104.0f && y >= 62.0f && y <= 90.0f;
}

int AllAppsHitAreas::HitTestPageDot(float x, float y) const {
    if (pageCount <= 1 || std::fabs(y - (panelHeight - 97.0f)) > 10.0f) return -1;
    const float first = (panelWidth - static_cast<float>(pageCount - 1) * 14.0f) / 2.0f;
    for (int i = 0; i < pageCount; ++i) {
        // A dot hits within 7 DIP horizontally of its centre, in a band of 10 DIP above and below
        // the dot row.
        if (std::fabs(x - (static_cast<float>(i) * 14.0f + first)) <= 7.0f) return i;
    }
    return -1;
}
