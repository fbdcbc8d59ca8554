/*
 * Starts, forgets and re-finds a press. Begin and Clear reset the drag flags. Resolve gives the
 * id's current index, or −1 when the id is 0.
 */
#include "dock/DockPress.h"

void DockPress::Begin(int32_t itemIndex, int64_t itemId) {
    index = itemIndex;
    pressed = true;
    dragging = false;
    unpinIntent = false;
    reordered = false;
    dragOffsetY = 0.0f;
    id = itemId;
}

void DockPress::Clear() {
    pressed = false;
    dragging = false;
    unpinIntent = false;
    reordered = false;
    dragOffsetY = 0.0f;
    index = -1;
    id = 0;
}

int32_t DockPress::Resolve(const DockModel& model) {
    index = id != 0 ? model.IndexOfId(id) : -1;
    return index;
}
