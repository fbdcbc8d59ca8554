#pragma once
// Handing a surface a new picture of its own size of which only a little
// changed (a key typed into a field): only the pixels that differ are taken,
// so the next frame composes and presents just them.

#include "render/CompositionHost.h"
#include "render/raster/Image.h"

// PaintPixels, but where the surface already holds pixels of that size, only
// the rectangle in which they differ; nothing when none does.
bool PaintChangedPixels(CompositionHost& host, const comp::CompositionDrawingSurface& surface,
                        const raster::Image& pixels);
