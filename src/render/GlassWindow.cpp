#include "render/GlassWindow.h"

bool GlassWindow::BuildTree(CompositionHost& host, float blurAmount, GlassStyle style) {
    target = host.CreateWindowTarget(window);
    if (!target) return false;
    root = host.compositor.CreateContainerVisual();
    root.RelativeSizeAdjustment({1.0f, 1.0f});
    target.Root(root);
    glass.Initialize(host, blurAmount, style);
    content.sprite = host.compositor.CreateSpriteVisual();
    root.Children().InsertAtTop(glass.root);
    root.Children().InsertAtTop(content.sprite);
    return true;
}

void GlassWindow::ReleaseTree() {
    content.Reset();
    content.sprite = nullptr;
    root = nullptr;
    target = nullptr;
}
