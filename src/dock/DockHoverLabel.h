#pragma once
// The bubble that names the item under the pointer: its visuals, the text it
// shows, how far it has faded in, and the painted bubbles kept for a return.

#include <string>
#include <vector>

#include "dock/DockItem.h"
#include "dock/DockLayout.h"
#include "dock/LabelSurfaceCache.h"
#include "render/CompositionHost.h"
#include "render/GraphicsDevice.h"

class DockHoverLabel {
public:
    // Wired once at the start.
    CompositionHost* composition = nullptr;
    GraphicsDevice* graphics = nullptr;

    comp::ContainerVisual root{nullptr};
    std::wstring text;  // empty: the next Show finds or paints the bubble again
    float fade = 0.0f;  // 0 (gone) to 1
    LabelSurfaceCache surfaces;

    void Build(const comp::Compositor& compositor);
    // Shows the bubble over the item's slot, kept on screen.
    void Show(const std::wstring& label, const DockItemLayout& slot, float screenWidth, float scale, bool dark);
    // Paints one item's bubble that is not kept yet, so a later hover only
    // shows it; false when there was none.
    bool WarmNext(const std::vector<DockItem>& items, float scale, bool dark);
    void Clear();

private:
    // Measures, paints and keeps the bubble for the text; null when the text
    // system or the surface fails.
    comp::CompositionDrawingSurface Paint(const std::wstring& label, float scale, bool dark);
    void ShowSurface();

    comp::SpriteVisual sprite_{nullptr};
    comp::CompositionDrawingSurface surface_{nullptr};
};
