/*
 * Folds the show flags of every differing field into one mask, then splits it into per-window
 * booleans; fields shown only in the dock frame are never compared.
 */
#include "dock/DockConfigChanges.h"

#include "config/DockConfigFields.h"

DockConfigChanges CompareDockConfigs(const DockConfig& live, const DockConfig& incoming) {
    uint8_t shows = kShowsDockFrameOnly;
    for (const DockConfigField& field : DockConfigFields()) {
        if (field.shows != kShowsDockFrameOnly && FieldDiffers(field, live, incoming)) shows |= field.shows;
    }
    DockConfigChanges changes;
    changes.glass = (shows & kShowsGlass) != 0;
    changes.iconStyle = (shows & kShowsIconStyle) != 0;
    changes.transparency = (shows & kShowsLauncherTransparency) != 0;
    changes.topBar = (shows & kShowsTopBar) != 0;
    changes.taskbar = (shows & kShowsTaskbar) != 0;
    changes.topBarState = (shows & kShowsTopBarState) != 0;
    return changes;
}
