/*
 * Decides which machine reads a panel needs and runs them. PlanPopoverReads turns a panel kind and
 * the config into a plan of flags. ReadPopoverData runs each flagged read through the service
 * callbacks and returns the results together with the plan they answer, so the receiver can tell
 * which panel and request the reading belongs to.
 */
#include "topbar/PopoverReading.h"

#include <algorithm>

#include "config/ControlCenterTileTable.h"
#include "system/WinRtAsyncWait.h"

namespace {

// Looks the tile up in the configured tile list.
bool HasTile(const DockConfig& config, ControlCenterTile tile) {
    return ShowsControlCenterTile(config.controlCenterTiles, tile);
}

}  // namespace

bool PanelAwaitsItsReading(PopoverKind kind) {
    return kind == PopoverKind::Sound || kind == PopoverKind::Wifi || kind == PopoverKind::Bluetooth ||
           kind == PopoverKind::Battery || kind == PopoverKind::ControlCenter || kind == PopoverKind::TrayApps;
}

// Kinds with no reads of their own, such as the calendar, fall to the default case and get a plan
// with every flag off; their reading then holds only the status.
PopoverReadPlan PlanPopoverReads(PopoverKind kind, const DockConfig& config, bool scanWifi, bool hotspotSwitching,
                                 HMONITOR monitor) {
    PopoverReadPlan plan;
    plan.kind = kind;
    plan.monitor = monitor;
    switch (kind) {
        case PopoverKind::Sound:
            plan.audioDevices = true;
            break;
        case PopoverKind::Wifi:
            plan.wifi = true;
            plan.scanWifi = scanWifi;
            break;
        case PopoverKind::Bluetooth:
            plan.bluetooth = true;
            break;
        case PopoverKind::ControlCenter:
            plan.wifi = HasTile(config, ControlCenterTile::Wifi);
            plan.bluetooth = HasTile(config, ControlCenterTile::Bluetooth);
            plan.powerMode = HasTile(config, ControlCenterTile::PowerMode);
            // While a hotspot switch is under way the hotspot is left unread, and the reading's
            // hotspot field keeps its default.
            plan.hotspot = HasTile(config, ControlCenterTile::Hotspot) && !hotspotSwitching;
            plan.tileStates = true;
            plan.brightness = config.ccShowBrightness;
            break;
        case PopoverKind::TrayApps:
            plan.trayApps = true;
            break;
        default:
            break;
    }
    return plan;
}

PopoverReading ReadPopoverData(const PopoverServices& services, const PopoverReadPlan& plan) {
    // Held for the whole call, so every service read below runs with COM set up on this worker
    // thread.
    vantreel::MtaScope com;
    PopoverReading reading;
    reading.plan = plan;
    // The status is read for every plan, even one with no other flag set.
    reading.status = services.collectStatus();
    if (plan.audioDevices) reading.audioDevices = services.audioOutputDevices();
    if (plan.wifi) reading.wifi = services.scanWifi(plan.scanWifi);
    if (plan.bluetooth) reading.bluetooth = services.bluetoothDevices();
    if (plan.powerMode) reading.powerMode = services.powerSchemeSummary();
    if (plan.hotspot) reading.hotspot = services.hotspotStatus();
    // Both tile reads hang on the one flag, so a control center always reads keep-awake and
    // desktop icons together.
    if (plan.tileStates) {
        reading.keepAwake = services.keepAwakeFlag();
        reading.desktopIconsVisible = services.desktopIconsVisible();
    }
    if (plan.brightness) reading.brightness = services.displayBrightness(plan.monitor);
    if (plan.trayApps) reading.trayApps = services.trayIcons();
    return reading;
}
