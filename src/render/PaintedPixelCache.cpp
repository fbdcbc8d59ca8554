/*
 * Get returns kept pixels by key; on a miss it paints into a reused scratch surface, copies out
 * the piece's width x height and keeps the copy. entries_ is ordered newest first, index_ maps
 * keys to list positions, and bytes_ sums their sizes. Keep evicts from the oldest end while above
 * kMostBytes, skipping keys any owner holds. Hold sets one owner's keys; ReleaseUnheld drops all
 * unheld entries and the scratches.
 */
#include "render/PaintedPixelCache.h"

#include <algorithm>

#include "render/CompositionHost.h"

namespace {

size_t BytesOf(const raster::Image& pixels) {
    return static_cast<size_t>(pixels.Width()) * static_cast<size_t>(pixels.Height()) * 4;
}

// A miss costs a clear, a draw and a read-back of its whole surface: a
// surface more than twice the piece's area would cost more than making one.
bool Fits(SIZE have, int width, int height) {
    // For a 100 x 50 piece, a 120 x 80 scratch fits (9600 <= 10000) while 150 x 80 (12000) does
    // not.
    return have.cx >= width && have.cy >= height && static_cast<long long>(have.cx) * have.cy <= 2LL * width * height;
}

}  // namespace

// Picks the smallest fitting scratch and moves it to the front; otherwise makes one and keeps at
// most kScratchesKept, dropping the least recent.
comp::CompositionDrawingSurface PaintedPixelCache::ScratchFor(CompositionHost& host, int width, int height) {
    auto best = scratches_.end();
    for (auto it = scratches_.begin(); it != scratches_.end(); ++it) {
        const SIZE have = it->SizeInt();
        if (!Fits(have, width, height)) continue;
        if (best == scratches_.end() || static_cast<long long>(have.cx) * have.cy <
                                            static_cast<long long>(best->SizeInt().cx) * best->SizeInt().cy) {
            best = it;
        }
    }
    if (best != scratches_.end()) {
        scratches_.splice(scratches_.begin(), scratches_, best);
        return scratches_.front();
    }
    comp::CompositionDrawingSurface made = host.CreateDrawingSurface(width, height);
    // A large piece is rare and kept once painted: its scratch is not worth
    // the memory it would hold.
    if (!made || static_cast<size_t>(width) * static_cast<size_t>(height) * 4 > kMostScratchBytes) return made;
    scratches_.push_front(made);
    if (scratches_.size() > kScratchesKept) scratches_.pop_back();
    return made;
}

const raster::Image* PaintedPixelCache::Find(const std::wstring& key) {
    auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    entries_.splice(entries_.begin(), entries_, found->second);
    return &found->second->pixels;
}

bool PaintedPixelCache::Held(const std::wstring& key) const {
    return std::any_of(held_.begin(), held_.end(), [&](const auto& owner) {
        return std::find(owner.second.begin(), owner.second.end(), key) != owner.second.end();
    });
}

// The size and index go before the list node, which holds the key.
void PaintedPixelCache::Drop(std::list<Entry>::iterator entry) {
    bytes_ -= BytesOf(entry->pixels);
    index_.erase(entry->key);
    entries_.erase(entry);
}

const raster::Image* PaintedPixelCache::Keep(const std::wstring& key, raster::Image pixels) {
    if (auto found = index_.find(key); found != index_.end()) Drop(found->second);
    bytes_ += BytesOf(pixels);
    entries_.push_front(Entry{key, std::move(pixels)});
    index_[key] = entries_.begin();
    // The least used that nobody holds goes first; the newest always stays.
    auto oldest = entries_.end();
    // oldest walks back from the end and stops at the front, so the newest entry stays.
    // Drop(oldest++) steps past the node before erasing it, and the next --oldest reaches the
    // entry before it. When every older entry is held, bytes_ can stay above kMostBytes.
    while (bytes_ > kMostBytes && --oldest != entries_.begin()) {
        if (!Held(oldest->key)) Drop(oldest++);
    }
    return &entries_.front().pixels;
}

const raster::Image* PaintedPixelCache::Get(CompositionHost& host, const std::wstring& key, int width, int height,
                                            const Painter& paint) {
    if (const raster::Image* kept = Find(key)) return kept;
    if (width <= 0 || height <= 0) return nullptr;
    const comp::CompositionDrawingSurface scratch = ScratchFor(host, width, height);
    if (!scratch || !host.Paint(scratch, paint)) return nullptr;
    raster::Image pixels(width, height);
    const raster::Image& painted = scratch.Pixels();
    // Copied row by row because the scratch may be wider than the piece; its own width is the row
    // stride.
    for (int y = 0; y < height; ++y) {
        std::copy_n(painted.Data() + static_cast<size_t>(y) * painted.Width(), width,
                    pixels.Data() + static_cast<size_t>(y) * width);
    }
    return Keep(key, std::move(pixels));
}

void PaintedPixelCache::Hold(const std::wstring& owner, std::vector<std::wstring> keys) {
    // Replaces the owner's earlier list.
    held_[owner] = std::move(keys);
}

void PaintedPixelCache::ReleaseUnheld() {
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (Held(entry->key)) {
            ++entry;
        } else {
            Drop(entry++);
        }
    }
    scratches_.clear();
}

// Held lists stay as they were.
void PaintedPixelCache::Clear() {
    entries_.clear();
    index_.clear();
    bytes_ = 0;
    scratches_.clear();
}
