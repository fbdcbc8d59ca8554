#pragma once
// A picture's pixels as runs of one value, for pictures kept long and shown
// seldom: a page of flat cards and text holds about one run for every
// seventeen pixels. A picture with fewer repeats than that is kept as it is.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/raster/PixelCount.h"

namespace raster {

class PixelRuns {
public:
    PixelRuns() = default;
    explicit PixelRuns(const std::vector<uint32_t>& pixels);

    // The pixels as they were given; `out` is reused.
    void Expand(std::vector<uint32_t>& out) const;
    size_t PixelCount() const { return count_; }

private:
    // Length and value pairs, or the pixels themselves when `raw_`.
    std::vector<uint32_t, CountedAllocator<uint32_t>> data_;
    size_t count_ = 0;
    bool raw_ = false;
};

}  // namespace raster
