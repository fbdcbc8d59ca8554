#pragma once
// One painted element of a window: a sprite visual, the drawing surface it
// shows, the brush that stretches the surface over it, and the pixel size the
// surface was made for. The surface is made again only when that size changes.
// A surface painted once and shown by whichever sprite takes its brush (the
// launcher's tile labels) is a SurfaceBrush alone.

#include <cstdint>

#include "render/CompositionHost.h"

enum class SurfaceFit { Kept, MadeAnew, Failed };

// A drawing surface and the brush that stretches it over what shows it.
struct SurfaceBrush {
    comp::CompositionDrawingSurface surface{nullptr};
    comp::CompositionSurfaceBrush brush{nullptr};

    // Takes `made` and a brush of its own that stretches it to fill.
    void Take(CompositionHost& host, comp::CompositionDrawingSurface made);
    // Lets go of the surface and its brush.
    void Reset();
};

struct SpriteSurface : SurfaceBrush {
    comp::SpriteVisual sprite{nullptr};
    int32_t width = 0;
    int32_t height = 0;

    // The surface at w x h pixels: kept while its size holds, otherwise made
    // anew and shown. Failed, with no surface, when the host could not make one.
    SurfaceFit Fit(CompositionHost& host, int32_t w, int32_t h);
    // As Fit, but a surface that cannot be made anew leaves the one there was:
    // false only when there is none.
    bool FitOrKeep(CompositionHost& host, int32_t w, int32_t h);
    // Shows `made`, w x h pixels, on the sprite through a brush of its own.
    void Show(CompositionHost& host, comp::CompositionDrawingSurface made, int32_t w, int32_t h);
    // Lets go of the surface and its brush and forgets their size; the sprite
    // keeps what it shows until the next fit.
    void Reset();
    // Reset, and the sprite shows nothing.
    void Clear();
};
