#include "render/SpriteSurface.h"

#include <utility>

SurfaceFit SpriteSurface::Fit(CompositionHost& host, int32_t w, int32_t h) {
    if (surface && w == width && h == height) return SurfaceFit::Kept;
    surface = host.CreateDrawingSurface(w, h);
    if (!surface) return SurfaceFit::Failed;
    Show(host, surface, w, h);
    return SurfaceFit::MadeAnew;
}

bool SpriteSurface::FitOrKeep(CompositionHost& host, int32_t w, int32_t h) {
    if (surface && w == width && h == height) return true;
    comp::CompositionDrawingSurface made = host.CreateDrawingSurface(w, h);
    if (!made) return static_cast<bool>(surface);
    Show(host, made, w, h);
    return true;
}

void SpriteSurface::Show(CompositionHost& host, comp::CompositionDrawingSurface made, int32_t w, int32_t h) {
    surface = std::move(made);
    width = w;
    height = h;
    brush = host.compositor.CreateSurfaceBrush(surface);
    brush.Stretch(comp::CompositionStretch::Fill);
    sprite.Brush(brush);
}

void SpriteSurface::Reset() {
    surface = nullptr;
    brush = nullptr;
    width = height = 0;
}

void SpriteSurface::Clear() {
    Reset();
    if (sprite) sprite.Brush(nullptr);
}
