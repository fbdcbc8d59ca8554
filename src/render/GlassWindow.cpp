/*
 * Builds a window's visual tree (target, then a root sized with the window, then the glass and a
 * content sprite) and lets go of it on release or destroy.
 */
#include "render/GlassWindow.h"

bool GlassWindow::BuildTree(CompositionHost& host, float blurAmount, GlassStyle style) {
    target_ = host.CreateWindowTarget(window_);
    if (!target_) return false;
    root_ = host.compositor.CreateContainerVisual();
    root_.RelativeSizeAdjustment({1.0f, 1.0f});
    target_.Root(root_);
    glass_.Initialize(host, blurAmount, style);
    content_.sprite = host.compositor.CreateSpriteVisual();
    root_.Children().InsertAtTop(glass_.root);
    // Inserted at the top after the glass, so the content draws above the glass.
    root_.Children().InsertAtTop(content_.sprite);
    return true;
}

void GlassWindow::ReleaseTree() {
    content_.Reset();
    content_.sprite = nullptr;
    root_ = nullptr;
    target_ = nullptr;
}

void GlassWindow::Destroy() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    ReleaseTree();
}
