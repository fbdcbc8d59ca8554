/*
 * Makes, keeps and replaces the drawing surface a sprite shows, keyed by its pixel size. Fit gives
 * up the old surface when a new one cannot be made, while FitOrKeep keeps it. Show is the one
 * place where the size, the surface, the brush and the sprite are updated together.
 */
#include "render/SpriteSurface.h"

#include <utility>

SurfaceFit SpriteSurface::Fit(CompositionHost& host, int32_t w, int32_t h) {
    if (surface && w == width && h == height) return SurfaceFit::Kept;
    // The old surface is overwritten before the result is checked, so on failure surface is null
    // and the next Fit tries again whatever the size.
    surface = host.CreateDrawingSurface(w, h);
    if (!surface) return SurfaceFit::Failed;
    Show(host, surface, w, h);
    return SurfaceFit::MadeAnew;
}

bool SpriteSurface::FitOrKeep(CompositionHost& host, int32_t w, int32_t h) {
    if (surface && w == width && h == height) return true;
    comp::CompositionDrawingSurface made = host.CreateDrawingSurface(w, h);
    // The old surface, its brush and its size stay as they were. The result is true only if an old
    // surface exists.
    if (!made) return static_cast<bool>(surface);
    Show(host, made, w, h);
    return true;
}

void SurfaceBrush::Take(CompositionHost& host, comp::CompositionDrawingSurface made) {
    surface = std::move(made);
    // Each surface gets a fresh brush, so a sprite still holding the old brush keeps showing the
    // old surface.
    brush = host.compositor.CreateSurfaceBrush(surface);
    brush.Stretch(comp::CompositionStretch::Fill);
}

void SurfaceBrush::Reset() {
    surface = nullptr;
    brush = nullptr;
}

void SpriteSurface::Show(CompositionHost& host, comp::CompositionDrawingSurface made, int32_t w, int32_t h) {
    width = w;
    height = h;
    Take(host, std::move(made));
    sprite.Brush(brush);
}

void SpriteSurface::Reset() {
    SurfaceBrush::Reset();
    width = height = 0;
}

void SpriteSurface::Clear() {
    Reset();
    // Reset alone leaves the sprite holding the old brush, so Clear also detaches it.
    if (sprite) sprite.Brush(nullptr);
}
