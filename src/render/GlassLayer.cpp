/*
 * Builds and updates a glass panel as a tree of composition visuals. A root holds a shadow sprite,
 * a clipped body and a rim sprite, and the body stacks, from bottom to top, a base, the live
 * backdrop, a refracting lens band, a tint and a highlight. Initialize must run first: it makes
 * the visuals and the backdrop effect brushes, falling back to no live backdrop or a plain blur
 * when those cannot be made. UpdateTint and UpdateLauncherTint set colours and visibility from the
 * theme and opacity, then RebuildSurfaces repaints the shadow, lens mask, highlight and rim
 * textures for the current scale and radius. SetBounds positions the tree and repaints those
 * textures when the radius moves by more than two.
 */
#include "render/GlassLayer.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "render/CompositionEffects.h"
#include "render/GlassShadow.h"
#include "render/GradientPixels.h"
#include "render/comp/EffectCompiler.h"
#include "render/comp/EffectSourceParameter.h"
#include "platform/ExceptionGuard.h"

namespace {

unsigned Hex(HRESULT hr) { return static_cast<unsigned>(hr); }

// A null graph throws E_OUTOFMEMORY like any other failure here, so it lands in the callers'
// HResultError handlers.
comp::CompositionEffectBrush BrushOverBackdrop(const comp::Compositor& compositor,
                                               const Microsoft::WRL::ComPtr<IGraphicsEffect>& graph,
                                               const comp::CompositionBackdropBrush& backdrop) {
    if (!graph) comp::ThrowHResult(E_OUTOFMEMORY);
    comp::CompositionEffectFactory factory = compositor.CreateEffectFactory(graph.Get());
    comp::CompositionEffectBrush brush = factory.CreateBrush();
    // The name must match the source parameter SaturatedBlur creates, or the effect has no input.
    brush.SetSourceParameter(L"backdrop", backdrop);
    return brush;
}

// Saturation, then blur, over the named backdrop source.
Microsoft::WRL::ComPtr<IGraphicsEffect> SaturatedBlur(float saturation, float deviation) {
    // The chain reads backdrop, then saturation, then blur; the blur takes the saturation effect
    // as its source.
    auto saturated = SaturationEffect::Make(comp::CompositionEffectSourceParameter(L"backdrop"), saturation);
    return GaussianBlurEffect::Make(AsEffectSource(saturated), deviation);
}

float BackdropSaturation(GlassStyle style) {
    // Dock 1.48, TopBar 1.12, and 1.4 for every other style.
    return style == GlassStyle::Dock ? 1.48f : style == GlassStyle::TopBar ? 1.12f : 1.4f;
}

// The lens rim shows the backdrop shifted down, as if refracted.
Microsoft::WRL::ComPtr<IGraphicsEffect> RefractedBackdrop() {
    // A saturation of 1.8 and a blur of 1.4, then a shift of 7.5 down and none across.
    return Transform2DEffect::Make(AsEffectSource(SaturatedBlur(1.8f, 1.4f)), 0.0f, 7.5f);
}

// Calls `use` with the filter steps of each backdrop a glass of this blur and
// style shows.
template <class Use>
void ForEachBackdropSetting(float blur, GlassStyle glassStyle, const wchar_t* caller, Use use) {
    try {
        // Skips a graph that came back null, and passes use only the compiled steps, not a brush.
        auto steps = [&](const Microsoft::WRL::ComPtr<IGraphicsEffect>& graph) {
            if (graph) use(comp::detail::CompileEffect(graph.Get()).steps);
        };
        // Panels and popups show it only as the base under a translucent tint.
        steps(SaturatedBlur(BackdropSaturation(glassStyle), std::max(blur, 2.0f)));
        // Only the dock has the refracting lens, so only the dock has this second backdrop.
        if (glassStyle == GlassStyle::Dock) steps(RefractedBackdrop());
    } catch (const comp::HResultError&) {
        // The glass takes its fallback when it is built; nothing to do here.
        platform::LogCaughtException(caller);
    }
}

}  // namespace

// Uses no member of the layer, so it can run before Initialize; top and bottom go to Prepare as
// given.
void GlassLayer::PrepareBackdrop(comp::HostBackdrop& backdrop, float blur, GlassStyle glassStyle, int top, int bottom) {
    ForEachBackdropSetting(blur, glassStyle, L"GlassLayer::PrepareBackdrop",
                           [&](const comp::HostBackdrop::Steps& steps) { backdrop.Prepare(steps, top, bottom); });
}

// Given the same blur and style as PrepareBackdrop, this compiles the same steps, so ReleaseKept
// receives exactly what Prepare got.
void GlassLayer::ReleaseBackdrop(comp::HostBackdrop& backdrop, float blur, GlassStyle glassStyle) {
    ForEachBackdropSetting(blur, glassStyle, L"GlassLayer::ReleaseBackdrop",
                           [&](const comp::HostBackdrop::Steps& steps) { backdrop.ReleaseKept(steps); });
}

void GlassLayer::Initialize(CompositionHost& compositionHost, float blur, GlassStyle glassStyle) {
    host = &compositionHost;
    style = glassStyle;
    blurAmount = blur;
    // Reset on every call; the visuals made below replace any from an earlier call.
    backdropOn = false;
    const comp::Compositor& compositor = host->compositor;

    root = compositor.CreateContainerVisual();
    shadowSprite = compositor.CreateSpriteVisual();
    if (style == GlassStyle::TopBar) shadowSprite.IsVisible(false);
    body = compositor.CreateContainerVisual();
    clipGeometry = compositor.CreateRoundedRectangleGeometry();
    // Only rounded styles get a clip here. SetBounds adds one to the top bar once it has a radius.
    if (style != GlassStyle::TopBar) body.Clip(compositor.CreateGeometricClip(clipGeometry));

    backdropSprite = compositor.CreateSpriteVisual();
    backdropSprite.RelativeSizeAdjustment({1.0f, 1.0f});
    lensSprite = compositor.CreateSpriteVisual();
    lensSprite.RelativeSizeAdjustment({1.0f, 1.0f});

    // Panels and popups never show the live backdrop sprite or the lens; they may still get a base
    // below.
    if (style == GlassStyle::Panel || style == GlassStyle::Popup) {
        backdropOn = false;
        backdropSprite.IsVisible(false);
        lensSprite.IsVisible(false);
    } else {
        try {
            // An HResultError from the backdrop or the blur brush leaves the layer without a live
            // backdrop. A failed refraction brush costs only the lens.
            hostBackdropBrush = compositor.CreateHostBackdropBrush();
            blurBrush = BuildBlurBrush(compositor, hostBackdropBrush, blurAmount, style);
            backdropSprite.Brush(blurBrush);
            backdropOn = true;
            if (style == GlassStyle::TopBar) {
                refractionBrush = nullptr;
                refractionOn = false;
                lensSprite.IsVisible(false);
            } else {
                try {
                    // BuildRefractionBrush falls back to an unshifted blur itself; this catch also
                    // covers a failure of that fallback.
                    refractionBrush = BuildRefractionBrush();
                } catch (const comp::HResultError& error) {
                    LogMessage(L"LiquidGlass BuildRefractionBrush failed (0x%08X)", Hex(error.code()));
                    refractionBrush = nullptr;
                    refractionOn = false;
                }
            }
        } catch (const comp::HResultError& error) {
            LogMessage(L"HostBackdropBrush unavailable (0x%08X), using liquid fallback", Hex(error.code()));
            blurBrush = nullptr;
            backdropSprite.Brush(nullptr);
            backdropOn = false;
        }
    }

    // The base under everything else on the glass. Panels and popups show no
    // live backdrop, but a translucent tint of theirs still needs the
    // wallpaper under it; a backdrop it cannot have leaves the tint alone.
    baseSprite = compositor.CreateSpriteVisual();
    baseSprite.RelativeSizeAdjustment({1.0f, 1.0f});
    baseSprite.IsVisible(false);
    if (backdropOn) {
        // With a live backdrop, the base reuses the same blur brush, so one brush feeds two
        // sprites.
        baseBrush = blurBrush;
    } else if (style == GlassStyle::Panel || style == GlassStyle::Popup) {
        try {
            // A separate host backdrop brush for the base of a panel or popup. A failure leaves
            // baseBrush null, and ShowBase then keeps the base hidden.
            baseBrush = BuildBlurBrush(compositor, compositor.CreateHostBackdropBrush(), blurAmount, style);
        } catch (const comp::HResultError&) {
            baseBrush = nullptr;
        }
    }
    baseSprite.Brush(baseBrush);

    tintBrush = compositor.CreateColorBrush();
    tintSprite = compositor.CreateSpriteVisual();
    tintSprite.RelativeSizeAdjustment({1.0f, 1.0f});
    tintSprite.Brush(tintBrush);
    highlightSprite = compositor.CreateSpriteVisual();
    highlightSprite.RelativeSizeAdjustment({1.0f, 1.0f});
    rimSprite = compositor.CreateSpriteVisual();

    // InsertAtTop places each child above the ones before it, so the body draws base, backdrop,
    // lens, tint and highlight from bottom to top, and the root draws the shadow under the body
    // under the rim.
    body.Children().InsertAtTop(baseSprite);
    body.Children().InsertAtTop(backdropSprite);
    body.Children().InsertAtTop(lensSprite);
    body.Children().InsertAtTop(tintSprite);
    body.Children().InsertAtTop(highlightSprite);
    root.Children().InsertAtTop(shadowSprite);
    root.Children().InsertAtTop(body);
    root.Children().InsertAtTop(rimSprite);
}

comp::CompositionEffectBrush GlassLayer::BuildBlurBrush(const comp::Compositor& compositor,
                                                        const comp::CompositionBackdropBrush& backdrop, float amount,
                                                        GlassStyle forStyle) {
    // Example: a blur of 0 still gives a deviation of 2.
    return BrushOverBackdrop(compositor, SaturatedBlur(BackdropSaturation(forStyle), std::max(amount, 2.0f)), backdrop);
}

// Sets refractionOn to say whether the shifted version was built. The fallback is the same
// saturation and blur with no shift, and a throw from the fallback reaches the caller.
comp::CompositionEffectBrush GlassLayer::BuildRefractionBrush() {
    const comp::Compositor& compositor = host->compositor;
    try {
        comp::CompositionEffectBrush brush = BrushOverBackdrop(compositor, RefractedBackdrop(), hostBackdropBrush);
        refractionOn = true;
        return brush;
    } catch (const comp::HResultError& error) {
        LogMessage(L"LiquidGlass Transform2D unavailable (0x%08X), using clear lens rim fallback", Hex(error.code()));
    }
    refractionOn = false;
    return BrushOverBackdrop(compositor, SaturatedBlur(1.8f, 1.4f), hostBackdropBrush);
}

bool GlassLayer::IsLive() const {
    const bool opaque = style == GlassStyle::Panel || style == GlassStyle::Popup;
    // Opaque styles are never live. The others also need a backdrop brush, IsTransparencyEnabled()
    // to be true, and an opacity above 0.01.
    return !opaque && backdropOn && IsTransparencyEnabled() && opacity > 0.01f;
}

void GlassLayer::UpdateTint(GlassTheme newTheme, float newOpacity, float newScale) {
    theme = newTheme;
    // Capped at 0.85 here, but at 1 in UpdateLauncherTint.
    opacity = std::clamp(newOpacity, 0.0f, 0.85f);
    dark = IsDarkGlass(theme);
    scale = std::max(newScale, 1.0f);
    // Before Initialize there is no tint brush, so only the stored values change.
    if (!tintBrush) return;

    const bool opaque = style == GlassStyle::Panel || style == GlassStyle::Popup;
    const bool live = IsLive();
    backdropSprite.IsVisible(live);
    if (style == GlassStyle::TopBar) {
        // The top bar's backdrop fades in with opacity and is full from 0.55 up; for example,
        // opacity 0.33 gives 0.6.
        backdropSprite.Opacity(live ? std::clamp(opacity / 0.55f, 0.0f, 1.0f) : 0.0f);
    } else {
        backdropSprite.Opacity(1.0f);
    }
    if (!live) lensSprite.IsVisible(false);

    if (style == GlassStyle::TopBar) {
        tintSprite.IsVisible(false);
    } else {
        tintSprite.IsVisible(true);
        if (opaque) {
            tintBrush.Color(dark ? comp::Color{255, 30, 33, 42} : comp::Color{255, 238, 241, 247});
        } else {
            // The tint is lighter when the backdrop shows through. At opacity 0.5, a live tint has
            // alpha 0.07 (18 of 255) and a non-live one 0.09 (23).
            const float a =
                live ? std::clamp(opacity * 0.14f, 0.01f, 0.22f) : std::clamp(opacity * 0.18f, 0.03f, 0.20f);
            const auto alpha = static_cast<uint8_t>(std::lround(255.0f * a));
            tintBrush.Color(dark ? comp::Color{alpha, 10, 14, 22} : comp::Color{alpha, 255, 255, 255});
        }
    }
    highlightSprite.Opacity(opaque ? 0.28f : 1.0f);
    shadowSprite.Opacity(1.0f);
    // The dock's live backdrop is the base itself, whole and unmasked.
    ShowBase(!opaque && !(live && style == GlassStyle::Dock));
    // Repainted on every tint change, because the shadow and highlight textures depend on dark
    // and, for the top bar, on opacity.
    RebuildSurfaces(cornerRadius, scale);
}

// No backdrop or lens at all, and the tint's alpha is the opacity itself, so at opacity 1 (alpha
// 255) the base stays hidden.
void GlassLayer::UpdateLauncherTint(GlassTheme newTheme, float newOpacity, float newScale) {
    theme = newTheme;
    opacity = std::clamp(newOpacity, 0.0f, 1.0f);
    dark = IsDarkGlass(theme);
    scale = std::max(newScale, 1.0f);
    if (!tintBrush) return;

    backdropSprite.IsVisible(false);
    lensSprite.IsVisible(false);
    const auto alpha = static_cast<uint8_t>(std::lround(255.0f * opacity));
    tintBrush.Color(dark ? comp::Color{alpha, 20, 24, 34} : comp::Color{alpha, 246, 248, 252});
    ShowBase(alpha < 255);
    RebuildSurfaces(cornerRadius, scale);
    // Highlight and shadow follow opacity here; for example, opacity 0.4 gives a highlight of 0.3
    // and a full shadow (2.5 · 0.4 = 1).
    highlightSprite.Opacity(std::clamp(0.75f * opacity, 0.0f, 0.55f));
    shadowSprite.Opacity(std::clamp(2.5f * opacity, 0.0f, 1.0f));
}

// A base without a brush is never shown, whatever is asked.
void GlassLayer::ShowBase(bool needed) { baseSprite.IsVisible(needed && baseBrush); }

void GlassLayer::RebuildSurfaces(float radius, float newScale) {
    // Before Initialize there is no host, so nothing is built.
    if (!host) return;
    scale = std::max(newScale, 1.0f);
    const bool topBar = style == GlassStyle::TopBar;
    // The top bar may be square (a radius of at most 0.5 gives 0). Everything else is rounded with
    // at least 4, so a radius of 1 becomes 4.
    const float r = topBar && radius <= 0.5f ? 0.0f : std::max(radius, 4.0f);
    const bool live = IsLive();

    RebuildShadow(r);
    if (topBar) {
        RebuildTopBarBackdrop(live);
    } else {
        RebuildLens(live, r);
    }
    RebuildHighlight(live);
    RebuildRim(r);
    masksBuilt = true;
    // Records the radius asked for, not the clamped r; SetBounds compares against it to decide on
    // a rebuild.
    surfacesRadius = radius;
}

comp::CompositionNineGridBrush GlassLayer::NineGridOver(const comp::CompositionDrawingSurface& surface,
                                                        float inset) const {
    // Stretches the surface over the sprite with equal corner insets on all sides, so a small
    // square texture serves any size: the corners stay as painted and only the middle bands
    // stretch.
    comp::CompositionSurfaceBrush source = host->compositor.CreateSurfaceBrush(surface);
    source.Stretch(comp::CompositionStretch::Fill);
    comp::CompositionNineGridBrush grid = host->compositor.CreateNineGridBrush();
    grid.Source(source);
    grid.SetInsets(inset);
    return grid;
}

void GlassLayer::RebuildShadow(float r) {
    if (style == GlassStyle::TopBar) {
        shadowSprite.Brush(nullptr);
        shadowSprite.IsVisible(false);
        return;
    }
    // 22.5 per unit of scale, rounded up; at scale 2 the pad is 45.
    shadowPad = std::ceil(22.5f * scale);
    // k covers the pad plus the corner, and the side of 2k + 4 leaves a 4-unit middle band to
    // stretch. At scale 1 and r 12: shadowPad 23, k 35, side 74.
    const float k = std::ceil(shadowPad + r);
    const int side = static_cast<int>(2.0f * k + 4.0f);
    shadowSurface = host->CreateDrawingSurface(side, side);
    if (!shadowSurface) {
        shadowSprite.Brush(nullptr);
        shadowSprite.IsVisible(false);
        return;
    }
    PaintShadowMask(shadowSurface, side, r);
    shadowSprite.Brush(NineGridOver(shadowSurface, k));
    shadowSprite.IsVisible(true);
}

void GlassLayer::RebuildTopBarBackdrop(bool live) {
    lensSprite.Brush(nullptr);
    lensSprite.IsVisible(false);
    // Without a live backdrop or a blur brush, the sprite gets the plain blur brush (null when
    // there is none).
    if (!live || !blurBrush) {
        backdropSprite.Brush(blurBrush);
        return;
    }
    try {
        // The 16×128 fade is stretched over the whole bar, so the blurred backdrop fades out from
        // top to bottom.
        fadeSurface = host->CreateDrawingSurface(16, 128);
        if (!fadeSurface) {
            backdropSprite.Brush(blurBrush);
            return;
        }
        host->PaintFadeTexture(fadeSurface);
        comp::CompositionSurfaceBrush fade = host->compositor.CreateSurfaceBrush(fadeSurface);
        fade.Stretch(comp::CompositionStretch::Fill);
        comp::CompositionMaskBrush masked = host->compositor.CreateMaskBrush();
        masked.Source(blurBrush);
        masked.Mask(fade);
        backdropSprite.Brush(masked);
    } catch (const comp::HResultError& error) {
        LogMessage(L"TopBar MaskBrush failed (0x%08X), using unmasked backdrop", Hex(error.code()));
        backdropSprite.Brush(blurBrush);
    }
}

void GlassLayer::RebuildLens(bool live, float r) {
    if (!live || !refractionBrush) {
        lensSprite.Brush(nullptr);
        lensSprite.IsVisible(false);
        return;
    }
    try {
        const float width = 10.0f * scale;
        // The mask band is 10 per unit of scale. At scale 1 and r 12: k = ceil(22) + 4 = 26 and
        // side = 60.
        const float k = std::ceil(width + r) + 4.0f;
        const float side = 2.0f * k + 8.0f;
        lensSurface = host->CreateDrawingSurface(static_cast<int>(side), static_cast<int>(side));
        if (!lensSurface) {
            lensSprite.IsVisible(false);
            return;
        }
        // The surface is square, so the same side goes in as width, height and size.
        host->PaintRoundedMaskTexture(lensSurface, side, side, side, width, r);
        comp::CompositionMaskBrush masked = host->compositor.CreateMaskBrush();
        masked.Source(refractionBrush);
        // The nine-grid keeps the painted rings at the edges for any size, so the shifted backdrop
        // shows only along the rim.
        masked.Mask(NineGridOver(lensSurface, k));
        lensSprite.Brush(masked);
        lensSprite.IsVisible(true);
    } catch (const comp::HResultError& error) {
        LogMessage(L"LiquidGlass MaskBrush failed (0x%08X)", Hex(error.code()));
        lensSprite.IsVisible(false);
    }
}

void GlassLayer::RebuildHighlight(bool live) {
    // The same 16×128 size for both kinds of gradient, stretched over the whole body.
    highlightSurface = host->CreateDrawingSurface(16, 128);
    if (!highlightSurface) {
        highlightSprite.Brush(nullptr);
        return;
    }
    if (style == GlassStyle::TopBar) {
        const D2D1_COLOR_F color =
            dark ? D2D1_COLOR_F{0.04f, 0.055f, 0.085f, 1.0f} : D2D1_COLOR_F{0.97f, 0.98f, 1.0f, 1.0f};
        const float cap = live ? 0.36f : 0.42f;
        const float factor = live ? (dark ? 0.28f : 0.34f) : (dark ? 0.34f : 0.38f);
        // Example: a light, live bar at opacity 0.85 gets a top alpha of 0.34 · 0.85 = 0.289,
        // under the 0.36 cap.
        PaintRimGradient(highlightSurface, color, std::clamp(factor * opacity, 0.0f, cap));
    } else {
        const bool dock = style == GlassStyle::Dock;
        // The dock's sheen is brighter at the top than that of the other styles; dark themes get
        // fainter values throughout.
        const float a0 = dock ? (dark ? 0.28f : 0.44f) : (dark ? 0.18f : 0.28f);
        const float a1 = dark ? 0.05f : 0.08f;
        const float a2 = dark ? 0.14f : 0.22f;
        host->PaintEdgeSheenTexture(highlightSurface, a0, a1, a2);
    }
    comp::CompositionSurfaceBrush brush = host->compositor.CreateSurfaceBrush(highlightSurface);
    brush.Stretch(comp::CompositionStretch::Fill);
    highlightSprite.Brush(brush);
}

void GlassLayer::RebuildRim(float r) {
    if (style == GlassStyle::TopBar) {
        // The top bar has no rim, so the surface is dropped too.
        rimSurface = nullptr;
        rimSprite.Brush(nullptr);
        rimSprite.IsVisible(false);
        return;
    }
    rimSprite.IsVisible(true);
    // k reaches 6 past the corner radius, and the side of 2k + 12 leaves a 12-unit middle band.
    // For r 12: k 18, side 48.
    const float k = std::ceil(r) + 6.0f;
    const int side = static_cast<int>(2.0f * k + 12.0f);
    rimSurface = host->CreateDrawingSurface(side, side);
    if (!rimSurface) {
        rimSprite.Brush(nullptr);
        return;
    }
    PaintLensHighlights(rimSurface, static_cast<float>(side), r);
    rimSprite.Brush(NineGridOver(rimSurface, k));
}

void GlassLayer::SetBounds(float x, float y, float width, float height, float radius) {
    if (!root) return;
    // Sizes under 1 become 1.
    const float h = std::max(height, 1.0f);
    const float w = std::max(width, 1.0f);
    const bool unrounded = style == GlassStyle::TopBar && radius <= 0.5f;
    // Capped just under half the height, so a short glass ends nearly round; a height of 40 allows
    // at most 19.2.
    const float r = unrounded ? 0.0f : std::min(radius, 0.48f * h);
    cornerRadius = r;
    // Textures are repainted only after a first build, and only when the radius moves by more than
    // 2 from the radius they were painted for, so small changes reuse them.
    if (masksBuilt && std::fabs(r - surfacesRadius) > 2.0f) RebuildSurfaces(r, scale);

    root.Offset({x, y, 0.0f});
    root.Size({w, h});
    body.Size({w, h});
    if (unrounded) {
        body.Clip(nullptr);
    } else {
        // A clip removed for a square top bar is made again once the bar has a radius, over the
        // same shared geometry.
        if (!body.Clip()) body.Clip(host->compositor.CreateGeometricClip(clipGeometry));
        clipGeometry.Size({w, h});
        clipGeometry.CornerRadius({r, r});
    }
    rimSprite.Size({w, h});
    if (style == GlassStyle::TopBar) {
        shadowSprite.IsVisible(false);
    } else {
        shadowSprite.IsVisible(true);
        // Reaches shadowPad past each side of the glass, the same pad its nine-grid texture was
        // painted with.
        shadowSprite.Offset({-shadowPad, -shadowPad, 0.0f});
        shadowSprite.Size({w + 2.0f * shadowPad, h + 2.0f * shadowPad});
    }
}

void GlassLayer::PaintShadowMask(const comp::CompositionDrawingSurface& surface, int side, float r) {
    // Built in memory and uploaded. Its inputs include dark, so a theme change needs a repaint.
    const raster::Image pixels = BuildGlassShadowMask({side, shadowPad, r, scale, dark});
    host->PaintPixels(surface, pixels);
}

void GlassLayer::PaintRimGradient(const comp::CompositionDrawingSurface& surface, D2D1_COLOR_F color, float topAlpha) {
    auto stop = [&](float position, float alpha) { return GradientStop{position, color.r, color.g, color.b, alpha}; };
    // Alpha falls from topAlpha to clear over the 128 rows: 82% of it at 35%, 45% at 62%, and
    // nothing at the bottom.
    const raster::Image pixels =
        VerticalGradientImage(16, 128, 128.0f,
                              {stop(0.0f, topAlpha), stop(0.35f, 0.82f * topAlpha), stop(0.62f, 0.45f * topAlpha),
                               stop(0.82f, 0.14f * topAlpha), stop(0.93f, 0.03f * topAlpha), stop(1.0f, 0.0f)});
    host->PaintPixels(surface, pixels);
}

void GlassLayer::PaintLensHighlights(const comp::CompositionDrawingSurface& surface, float side, float r) {
    auto white = [](float position, float alpha) { return GradientStop{position, 1.0f, 1.0f, 1.0f, alpha}; };
    const int pixelsSide = static_cast<int>(side);
    raster::Image pixels(pixelsSide, pixelsSide);
    // A dark hairline at the very edge, a bright sheen ring inside it, and a
    // faint cyan-to-violet ring inside that.
    StrokeRoundedSquare(pixels, side, 0.5f, r, 1.0f, {{0.0f, 0.05f, 0.08f, 0.14f, dark ? 0.44f : 0.16f}}, side);
    StrokeRoundedSquare(pixels, side, 1.2f, std::max(r - 0.8f, 2.0f), 1.5f,
                        {white(0.0f, dark ? 0.78f : 0.96f), white(0.45f, 0.18f), white(1.0f, dark ? 0.48f : 0.76f)},
                        side);
    StrokeRoundedSquare(pixels, side, 2.6f, std::max(r - 2.2f, 2.0f), 2.0f,
                        {{0.0f, 0.48f, 0.85f, 1.0f, dark ? 0.22f : 0.28f},
                         white(0.5f, 0.0f),
                         {1.0f, 0.84f, 0.66f, 1.0f, dark ? 0.20f : 0.24f}},
                        side);
    host->PaintPixels(surface, pixels);
}
