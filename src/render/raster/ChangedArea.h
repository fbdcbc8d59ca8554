#pragma once
// Where a picture differs from the one it replaces.

#include "render/raster/Image.h"

namespace raster {

// The smallest rectangle that holds every pixel in which two images of one
// size differ; empty when they are alike (or their sizes differ).
Rect ChangedArea(const Image& before, const Image& after);

}  // namespace raster
