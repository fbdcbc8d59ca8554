#pragma once
// The part a glass window is built on: its window handle, the target its
// frames are presented through, and the root (sized with the window) that
// holds the glass and, above it, one content sprite with its surface.
//
// A window's class takes it as a base and names kWindowHandle in its
// platform::WindowBinding. The window procedure lets go of the handle once
// the window is destroyed and then calls WindowDestroyed, so the tree goes
// with the window: the class writes nothing of its own for WM_NCDESTROY, and
// its owner ends it with Destroy.

#include <windows.h>

#include "render/CompositionHost.h"
#include "render/GlassLayer.h"
#include "render/SpriteSurface.h"
#include "render/comp/Compositor.h"

class GlassWindow {
public:
    // Null until the window procedure records the window at WM_NCCREATE, and
    // again once the window is destroyed.
    HWND Window() const { return window_; }
    // Empty until BuildTree, and again after ReleaseTree.
    const comp::DesktopWindowTarget& Target() const { return target_; }
    const comp::ContainerVisual& Root() const { return root_; }
    GlassLayer& Glass() { return glass_; }
    const GlassLayer& Glass() const { return glass_; }
    SpriteSurface& Content() { return content_; }
    const SpriteSurface& Content() const { return content_; }

    // Builds target, root, glass and content sprite for the window. False,
    // with only the (empty) target set, when the host makes no target for the
    // window. A failing compositor call throws; what was made before it stays.
    bool BuildTree(CompositionHost& host, float blurAmount, GlassStyle style);
    // Lets go of the target, the root and the content (the glass is made
    // again by the next BuildTree).
    void ReleaseTree();
    // Sets the root on the target again, so the next frame presents the whole
    // window rather than what changed since the last.
    void PresentWholeNextFrame() { target_.Root(root_); }
    // Destroys the window while it stands and lets go of the handle and the
    // tree, which a window destroyed already (or one whose object was taken
    // off it first) may still hold. Safe to call again.
    void Destroy();
    void WindowDestroyed() { ReleaseTree(); }

private:
    HWND window_ = nullptr;
    comp::DesktopWindowTarget target_{nullptr};
    comp::ContainerVisual root_{nullptr};
    GlassLayer glass_;
    SpriteSurface content_;

protected:
    // The handle the window procedure keeps up to date, for a binding to name.
    static constexpr HWND GlassWindow::*kWindowHandle = &GlassWindow::window_;
};
