/*
 * Uploads a new image to a composition surface, sending only the bounding rectangle where it
 * differs from the pixels the surface already holds; a change of size falls back to a full upload.
 */
#include "render/ChangedPixels.h"

#include "render/raster/ChangedArea.h"

bool PaintChangedPixels(CompositionHost& host, const comp::CompositionDrawingSurface& surface,
                        const raster::Image& pixels) {
    if (!surface) return false;
    const raster::Image& held = surface.Pixels();
    if (held.Width() != pixels.Width() || held.Height() != pixels.Height()) return host.PaintPixels(surface, pixels);
    const raster::Rect changed = raster::ChangedArea(held, pixels);
    if (changed.IsEmpty()) return true;
    comp::CompositionDrawingSurface target = surface;
    const HRESULT hr = target.SetPixelsIn(pixels, RECT{changed.x, changed.y, changed.Right(), changed.Bottom()});
    if (FAILED(hr)) host.ReportDrawFailure(hr);
    return SUCCEEDED(hr);
}
