/*
 * Keeps Direct2D draw targets between draws and hands them out by size. Take looks first for a
 * target of the exact size that still holds the given holder's pixels at the given version, then
 * for any target of that size, and removes what it finds from the list. Give stamps a returned
 * target with a rising clock, appends it, and drops the least recently used others while the total
 * bytes, including the staging texture, are over kKeptBytes.
 */
#include "render/comp/DrawBitmapPool.h"

#include <algorithm>

namespace comp::detail {

size_t DrawBitmaps::Bytes() const {
    const D2D1_SIZE_U size = Size();
    // Four bytes per pixel, so a 256x128 target counts 131072 bytes.
    return static_cast<size_t>(size.width) * size.height * 4;
}

DrawBitmaps DrawBitmapPool::Take(D2D1_SIZE_U size, const void* holder, uint64_t version) {
    auto sameSize = [&](const DrawBitmaps& kept) {
        const D2D1_SIZE_U have = kept.Size();
        return have.width == size.width && have.height == size.height;
    };
    auto found = std::find_if(kept_.begin(), kept_.end(), [&](const DrawBitmaps& kept) {
        return sameSize(kept) && kept.holder == holder && kept.holderVersion == version;
    });
    // No target holds this surface's pixels, so any target of the size will do; its content is
    // then uploaded over.
    if (found == kept_.end()) found = std::find_if(kept_.begin(), kept_.end(), sameSize);
    // An empty DrawBitmaps, with a null target, tells the caller to make a new bitmap.
    if (found == kept_.end()) return {};
    DrawBitmaps taken = std::move(*found);
    kept_.erase(found);
    return taken;
}

void DrawBitmapPool::Give(DrawBitmaps bitmaps) {
    // Null targets are not kept.
    if (!bitmaps.target) return;
    bitmaps.lastUse = ++clock_;
    kept_.push_back(std::move(bitmaps));
    // The size check keeps the target just given even when it alone is over the limit.
    while (kept_.size() > 1 && Bytes() > kKeptBytes) {
        // The latest is at the back and is never the one to go.
        kept_.erase(std::min_element(kept_.begin(), kept_.end() - 1,
                                     [](const DrawBitmaps& a, const DrawBitmaps& b) { return a.lastUse < b.lastUse; }));
    }
}

// The staging texture counts toward the limit, so a large read-back copy can push kept targets out
// in Give.
size_t DrawBitmapPool::Bytes() const {
    size_t bytes = 0;
    if (readBack_) {
        D3D11_TEXTURE2D_DESC desc = {};
        readBack_->GetDesc(&desc);
        bytes += static_cast<size_t>(desc.Width) * desc.Height * 4;
    }
    for (const DrawBitmaps& kept : kept_) bytes += kept.Bytes();
    return bytes;
}

}  // namespace comp::detail
