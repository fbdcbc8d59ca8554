#pragma once
// The part a glass window is built on: its window handle, the target its
// frames are presented through, and the root (sized with the window) that
// holds the glass and, above it, one content sprite with its surface.
//
// A window's class takes it as a public base and names `window` in its
// platform::WindowBinding. The window procedure lets go of the handle once
// the window is destroyed and then calls WindowDestroyed, so the tree goes
// with the window: the class writes nothing of its own for WM_NCDESTROY.

#include <windows.h>

#include "render/CompositionHost.h"
#include "render/GlassLayer.h"
#include "render/SpriteSurface.h"
#include "render/comp/Compositor.h"

struct GlassWindow {
    HWND window = nullptr;
    comp::DesktopWindowTarget target{nullptr};
    comp::ContainerVisual root{nullptr};
    GlassLayer glass;
    SpriteSurface content;

    // Builds target, root, glass and content sprite for `window`. False, with
    // only the (empty) target set, when the host makes no target for the
    // window. A failing compositor call throws; what was made before it stays.
    bool BuildTree(CompositionHost& host, float blurAmount, GlassStyle style);
    // Lets go of the target, the root and the content (the glass is made
    // again by the next BuildTree).
    void ReleaseTree();
    void WindowDestroyed() { ReleaseTree(); }
};
