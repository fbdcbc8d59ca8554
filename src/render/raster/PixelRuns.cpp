/*
 * Stores pixels as length and value pairs or, when that saves no room, as a plain copy, and
 * expands either form back.
 */
#include "render/raster/PixelRuns.h"

#include <algorithm>
#include <limits>

namespace raster {

PixelRuns::PixelRuns(const std::vector<uint32_t>& pixels) : count_(pixels.size()) {
    // Runs pay when they take at most half the pixels' room (two words a run).
    size_t runs = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i == 0 || pixels[i] != pixels[i - 1]) ++runs;
    }
    // For example, 100 pixels in 50 runs need 100 words either way and are encoded; 51 runs would
    // need 102 words and stay raw.
    if (runs * 2 > pixels.size()) {
        data_.assign(pixels.begin(), pixels.end());
        raw_ = true;
        return;
    }
    data_.reserve(runs * 2);
    for (size_t i = 0; i < pixels.size();) {
        size_t end = i + 1;
        while (end < pixels.size() && pixels[end] == pixels[i] && end - i < std::numeric_limits<uint32_t>::max()) ++end;
        data_.push_back(static_cast<uint32_t>(end - i));
        data_.push_back(pixels[i]);
        i = end;
    }
}

void PixelRuns::Expand(std::vector<uint32_t>& out) const {
    if (raw_) {
        out.assign(data_.begin(), data_.end());
        return;
    }
    out.resize(count_);
    auto at = out.begin();
    for (size_t i = 0; i + 1 < data_.size(); i += 2) at = std::fill_n(at, data_[i], data_[i + 1]);
}

}  // namespace raster
