#pragma once
// The dock's row of item visuals: one for each item of the model, in its
// order, each with its icon (looked up from the icon loader) and its running
// pill, and the surfaces the pills and separators share.

#include <cstdint>
#include <vector>

#include "apps/IconLoader.h"
#include "dock/DockItem.h"
#include "dock/DockItemVisual.h"
#include "render/CompositionHost.h"

class DockIconRow {
public:
    // Now looks each changed icon up at once (memory, built-in drawing, disk,
    // else a request to the workers); Later only marks it stale and keeps the
    // surface shown, so the frame that shows a change pays for no drawing.
    enum class Lookup { Now, Later };

    // Wired once at the start.
    CompositionHost* composition = nullptr;
    IconLoader* iconLoader = nullptr;

    comp::ContainerVisual root{nullptr};
    std::vector<DockItemVisual> visuals;
    bool rebuildPending = false;  // a new configuration's icons wait for the next tick
    bool stale = false;           // some item visual is stale
    bool pendingAtStart = false;  // icons the first frame lacked are still on their way

    void CreateSharedSurfaces(float scale);
    void Rebuild(const std::vector<DockItem>& items, int px, bool mac, Lookup lookup = Lookup::Now);
    // Looks the stale icons up for a bounded share of the frame; the rest
    // wait for the next one.
    void FetchStale(const std::vector<DockItem>& items, int px, bool mac);
    void SyncAfterReorder(const std::vector<DockItem>& items, int px, bool mac);
    // Every icon is looked up again at the next rebuild.
    void EmptyKeys();
    void LogMissingAtFirstFrame();
    // Marks stale the missing icons the loader no longer waits for; true when any.
    bool MarkArrived(const std::vector<DockItem>& items, int px, bool mac);
    // Draws the item's visual over the others; false when it has none.
    bool RaiseToTop(int64_t id);
    void Clear();

private:
    void UpdateIcon(const DockItem& item, DockItemVisual& visual, int px, bool mac, Lookup lookup);
    void NoteAllReady();
    comp::CompositionDrawingSurface CreatePillSurface(float scale, float w, float h, D2D1_COLOR_F halo, float haloWidth,
                                                      D2D1_COLOR_F pill);

    comp::CompositionDrawingSurface pillRunningSurface{nullptr};
    comp::CompositionDrawingSurface pillActiveSurface{nullptr};
    comp::CompositionDrawingSurface pillMinimizedSurface{nullptr};
    comp::CompositionDrawingSurface separatorSurface{nullptr};
};
