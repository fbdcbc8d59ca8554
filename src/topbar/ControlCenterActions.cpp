// What a click on a control-center tile does.

#include <memory>

#include "topbar/ControlCenterTiles.h"
#include "platform/ExceptionGuard.h"
#include "topbar/TopBarPopover.h"

namespace {

// All three delays are in milliseconds and are passed to SetTimer below: after a Wi-Fi toggle,
// after Hide for screen-off, and once a hotspot switch thread has started.
constexpr UINT kWifiTileStatusMs = 1200;
constexpr UINT kScreenOffDelayMs = 220;
constexpr UINT kHotspotRereadMs = 1800;

// What the hotspot thread owns: the state to switch to and the switch.
struct HotspotRequest {
    // This is a copy of hotspotTarget taken at start, so the thread never reads the popover's
    // members.
    bool target = false;
    std::function<bool(bool)> setHotspotEnabled;
};

// The unique_ptr takes ownership at once, so the request is freed on every path, including when
// the switch throws.
DWORD WINAPI HotspotThreadProc(void* parameter) {
    std::unique_ptr<HotspotRequest> request(static_cast<HotspotRequest*>(parameter));
    // An exception leaving a thread procedure ends the process; the result
    // is read again by the popover's timer anyway.
    try {
        // The bool the switch returns is dropped here.
        if (request && request->setHotspotEnabled) request->setHotspotEnabled(request->target);
    } catch (...) {
        platform::LogCaughtException(L"TopBarPopover::HotspotThreadProc");
    }
    return 0;
}

}  // namespace

// The target and the switch are copied into a heap request that the new thread owns. On success,
// ownership passes to the thread and the re-read timer starts. On a throw or a false return, the
// unique_ptr frees the request when this method returns.
void TopBarPopover::StartHotspotSwitch() {
    auto request = std::make_unique<HotspotRequest>();
    request->target = hotspotTarget;
    request->setHotspotEnabled = services.setHotspotEnabled;
    bool started = false;
    try {
        started = services.startThread(&HotspotThreadProc, request.get());
    } catch (...) {
        platform::LogCaughtException(L"TopBarPopover::StartHotspotSwitch");
        started = false;
    }
    if (started) {
        // Release happens only after a confirmed start. Releasing earlier would leak on failure,
        // and keeping ownership would free memory the thread still uses.
        request.release();  // the thread frees it
        SetTimer(Window(), kHotspotTimer, kHotspotRereadMs, nullptr);
        return;
    }
    // Nothing is switching: the tile must not claim otherwise until Hide.
    hotspotSwitching = false;
    Redraw();
}

// A negative index or one past the end of controlCenterTiles does nothing. The key is copied, not
// referenced.
void TopBarPopover::RunTileAction(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= config->controlCenterTiles.size()) return;
    const std::wstring key = config->controlCenterTiles[index];
    const ControlCenterTile tile = ControlCenterTileFor(key);
    // Drawn as being read, the tile shows no state of the machine to act on.
    if (ControlCenterTileStateUnknown(tile, ControlCenterStateOf(*this).tiles)) return;
    // The count rises before the switch, so it also rises for Unknown tiles and for hotspot clicks
    // that are then ignored.
    ++userEditCount;
    switch (tile) {
        case ControlCenterTile::Wifi:
            // This sets the opposite of the recorded radio state. The records are then refreshed,
            // the tile redrawn and the Wi-Fi timer started.
            services.setWifiEnabled(!wifi.radioOn);
            RefreshData(false);
            Redraw();
            SetTimer(Window(), kWifiTimer, kWifiTileStatusMs, nullptr);
            if (callbacks.onStatusChanged) callbacks.onStatusChanged();
            return;
        case ControlCenterTile::Bluetooth:
            services.setRadioState(vantreel::RadioKind::Bluetooth, !bluetooth.radioOn);
            RefreshData(false);
            Redraw();
            if (callbacks.onStatusChanged) callbacks.onStatusChanged();
            return;
        case ControlCenterTile::Snip:
            Hide();
            services.shellOpen(L"ms-screenclip:");
            return;
        case ControlCenterTile::Lock:
            Hide();
            services.lockWorkStation();
            return;
        case ControlCenterTile::KeepAwake:
            services.setKeepAwake(!keepAwake);
            // The flag is read back from the service rather than assuming the toggle took.
            keepAwake = services.keepAwakeFlag();
            Redraw();
            return;
        case ControlCenterTile::PowerMode: {
            const std::vector<vantreel::PowerScheme> schemes = services.powerSchemes();
            // The power mode steps to the next scheme, wrapping around. With 3 schemes and index 2
            // active, (2+1)%3 gives 0. If none is marked active, index 1 is chosen. With fewer
            // than two schemes nothing switches, but the summary is still re-read.
            if (schemes.size() >= 2) {
                size_t active = 0;
                for (size_t i = 0; i < schemes.size(); ++i) {
                    if (schemes[i].active) {
                        active = i;
                        break;
                    }
                }
                services.setActivePowerScheme(schemes[(active + 1) % schemes.size()].guid);
            }
            powerMode = services.powerSchemeSummary();
            Redraw();
            return;
        }
        case ControlCenterTile::Hotspot:
            // A click while a switch is under way, or with no hotspot, is ignored. This keeps one
            // switch thread per click cycle.
            if (!hotspot.available || hotspotSwitching) return;
            hotspotSwitching = true;
            // The target is set before Redraw so the tile shows the switch toward it.
            hotspotTarget = !hotspot.on;
            Redraw();
            StartHotspotSwitch();
            return;
        case ControlCenterTile::Project:
            Hide();
            services.shellOpen(L"DisplaySwitch.exe");
            return;
        case ControlCenterTile::ScreenOff:
            Hide();
            // Screen-off waits 220 ms after Hide, on kScreenOffTimer. Nothing is scheduled when
            // there is no window.
            if (Window()) SetTimer(Window(), kScreenOffTimer, kScreenOffDelayMs, nullptr);
            return;
        case ControlCenterTile::ThemeMode:
            // The theme asked for is the opposite of the current glass darkness.
            if (callbacks.onThemeChange) callbacks.onThemeChange(Glass().dark ? kGlassThemeLight : kGlassThemeDark);
            return;
        case ControlCenterTile::DesktopIcons:
            // The icons are toggled only when a desktop view is found. Their visibility is re-read
            // and redrawn either way.
            if (HWND view = services.findDesktopView()) services.toggleDesktopIcons(view);
            desktopIconsVisible = services.desktopIconsVisible();
            Redraw();
            return;
        case ControlCenterTile::Unknown:
            return;
    }
}
