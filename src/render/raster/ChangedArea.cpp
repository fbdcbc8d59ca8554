/*
 * Finds the bounding rectangle of the differing pixels by comparing the two images one row at a
 * time.
 */
#include "render/raster/ChangedArea.h"

#include <algorithm>

namespace raster {

Rect ChangedArea(const Image& before, const Image& after) {
    const int width = after.Width();
    if (before.Width() != width || before.Height() != after.Height()) return {};
    int left = width, right = 0, top = after.Height(), bottom = 0;
    for (int y = 0; y < after.Height(); ++y) {
        const uint32_t* a = before.Data() + static_cast<std::size_t>(y) * width;
        const uint32_t* b = after.Data() + static_cast<std::size_t>(y) * width;
        const uint32_t* first = std::mismatch(a, a + width, b).first;
        if (first == a + width) continue;
        // This loop needs no bound because it stops at `first` at the latest, where the rows are
        // known to differ.
        int last = width - 1;
        while (a[last] == b[last]) --last;
        left = std::min(left, static_cast<int>(first - a));
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    // For example, rows 2 and 5 that differ in columns 3–7 and 1–4 give {1, 2, 7, 4}.
    return bottom > top ? Rect{left, top, right - left, bottom - top} : Rect{};
}

}  // namespace raster
