// The panel's message handling, slider drags and the actions behind its hits.

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "config/PathText.h"
#include "topbar/PopoverCalendar.h"
#include "topbar/PopoverTexts.h"
#include "topbar/TopBarPopover.h"
#include "topbar/TrayItemKeys.h"

namespace {

// Hit ids come in one block of hundreds per panel content: 1xx sound, 2xx Wi-Fi, 3xx Bluetooth,
// 4xx battery, 5xx tiles and brightness, 6xx calendar and 7xx tray. OnClick dispatches on them, so
// each value must equal the id the painting code passes to AddHit for that rectangle.
constexpr int32_t kHitVolume = 101;
constexpr int32_t kHitMute = 102;
constexpr int32_t kHitAudioDevice = 103;
constexpr int32_t kHitSoundSettings = 104;
constexpr int32_t kHitWifiSwitch = 201;
constexpr int32_t kHitWifiRefresh = 202;
constexpr int32_t kHitNetwork = 203;
constexpr int32_t kHitWifiOn = 204;
constexpr int32_t kHitWifiSettings = 205;
constexpr int32_t kHitBluetoothSwitch = 301;
constexpr int32_t kHitBluetoothSettings = 302;
constexpr int32_t kHitBatterySettings = 401;
constexpr int32_t kHitTile = 501;
constexpr int32_t kHitBrightness = 507;
constexpr int32_t kHitPreviousMonth = 601;
constexpr int32_t kHitToday = 602;
constexpr int32_t kHitNextMonth = 603;
constexpr int32_t kHitNotificationCenter = 604;
constexpr int32_t kHitDateSettings = 605;
constexpr int32_t kHitTrayRow = 701;
constexpr int32_t kHitTrayClose = 702;
constexpr int32_t kHitTrayHide = 703;

// Each value is how long a transient status line stays up before kWifiTimer clears it and reads
// the state again. Every Wi-Fi action arms the same timer id, so a later action replaces an
// earlier countdown instead of adding a second one.
constexpr UINT kScanStatusMs = 1500;
constexpr UINT kWifiSwitchStatusMs = 1500;
constexpr UINT kDisconnectStatusMs = 1200;
constexpr UINT kConnectStatusMs = 1800;
// Brightness writes during a drag are throttled to this gap. For example, with the last write at
// tick 1000, a move at 1030 only redraws (30 < 50) and a move at 1060 writes.
constexpr uint64_t kBrightnessWriteGapMs = 50;
// A wheel message moves the volume by this fraction in the direction of the delta's sign. The
// delta's size is ignored, so one message is always 4 points.
constexpr float kWheelVolumeStep = 0.04f;

// The sign is checked before the cast, so -1 (the index of single controls) is rejected instead of
// wrapping to a huge size_t.
template <typename List>
bool InList(const List& list, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < list.size();
}

}  // namespace

// The point is in DIPs relative to the content, as HandleMessage computes it. The rectangles are
// the ones the painting code recorded through AddHit.
const HitItem* TopBarPopover::HitTest(float x, float y) const { return FindHitItem(hits, x, y); }

// userEditCount rises on every call, even when no slider is named or brightness is unsupported and
// nothing moves.
void TopBarPopover::DragSlider(float x) {
    ++userEditCount;
    if (dragSlider == kVolumeDrag) {
        // volumeTrack is the rectangle PaintSound stored on its last paint, so x is mapped against
        // the track as it was drawn.
        const float t = SliderValueAt(x, volumeTrack.left, volumeTrack.right);
        volume = t;
        // Levels at or below 0.5% show as muted here, but the device is unmuted only above 1%.
        // Between those values the device's mute state is left as it was.
        muted = t <= 0.005f;
        // Without an endpoint only the local value and the drawing change.
        if (Microsoft::WRL::ComPtr<IAudioEndpointVolume> endpoint = services.endpointVolume()) {
            if (SUCCEEDED(endpoint->SetMasterVolumeLevelScalar(t, nullptr)) && t > 0.01f) {
                endpoint->SetMute(FALSE, nullptr);
            }
        }
        Redraw();
        if (callbacks.onStatusChanged) callbacks.onStatusChanged();
    } else if (dragSlider == kBrightnessDrag && brightness.supported) {
        const float t = SliderValueAt(x, brightnessTrack.left, brightnessTrack.right);
        // For example, t = 0.456 gives 45.6, which rounds to 46.
        brightness.percent = static_cast<int32_t>(std::lround(t * 100.0f));
        const uint64_t now = services.tickCount();
        // Skipped steps are not queued; WM_LBUTTONUP and the brightness click write the final
        // percent themselves.
        if (now - lastBrightnessWrite >= kBrightnessWriteGapMs) {
            lastBrightnessWrite = now;
            services.setDisplayBrightness(monitor, brightness.percent);
        }
        Redraw();
    }
}

// One drag step for a plain click. dragSlider is reset afterwards so later mouse moves do not keep
// dragging.
void TopBarPopover::SlideTo(int32_t slider, float x) {
    dragSlider = slider;
    DragSlider(x);
    dragSlider = kNoDrag;
}

// The status line is set before the refresh and relayout so the new layout shows it. kWifiTimer
// later clears it and reads the state again.
void TopBarPopover::SwitchWifi(bool on) {
    services.setWifiEnabled(on);
    statusLine = on ? L"正在开启 Wi-Fi..." : L"已关闭 Wi-Fi";
    RefreshData(on);
    Relayout();
    SetTimer(Window(), kWifiTimer, kWifiSwitchStatusMs, nullptr);
    if (callbacks.onStatusChanged) callbacks.onStatusChanged();
}

// Clicking the connected row disconnects it. Any other row connects, and a key is asked for only
// for a secured network without a saved profile.
void TopBarPopover::ClickNetwork(int32_t index) {
    if (!InList(wifi.networks, index)) return;
    // A copy rather than a reference into wifi.networks, which a data-ready message can refill
    // while the prompt runs.
    const vantreel::WifiNetwork network = wifi.networks[index];
    if (network.connected) {
        services.disconnectWifi();
        statusLine = L"已断开「" + network.ssid + L"」";
        RefreshData(false);
        Redraw();
        SetTimer(Window(), kWifiTimer, kDisconnectStatusMs, nullptr);
        if (callbacks.onStatusChanged) callbacks.onStatusChanged();
        return;
    }
    std::wstring password;
    if (network.secured && !network.hasProfile) {
        // While modalOpen is set, clicks, presses, outside clicks and deactivation are all
        // ignored, so the panel neither hides nor reacts under the prompt.
        modalOpen = true;
        std::optional<std::wstring> entered = services.promptWifiPassword(instance, Window(), network.ssid, scale);
        modalOpen = false;
        // A panel hidden while the prompt ran (its bar item clicked again) must not
        // take the focus back invisibly.
        if (visible && Window() && IsWindow(Window())) SetForegroundWindow(Window());
        // An empty key for a secured network would write an open profile for
        // it: that counts as cancelled, like closing the prompt.
        if (!entered || entered->empty()) return;
        password = std::move(*entered);
    }
    // Open networks and saved profiles reach this point with an empty password.
    const bool started = services.connectWifi(network, password);
    // The key's characters are wiped from the string's buffer as soon as connectWifi has them. An
    // empty password makes this a zero-byte wipe.
    SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
    statusLine = started ? L"正在连接「" + network.ssid + L"」..." : L"无法连接「" + network.ssid + L"」";
    Redraw();
    // A panel hidden during the prompt gets no timer, so its status line stays until something
    // else clears it.
    if (visible) SetTimer(Window(), kWifiTimer, kConnectStatusMs, nullptr);
    if (callbacks.onStatusChanged) callbacks.onStatusChanged();
}

// Guards the three tray actions. It is true only when the index names a row whose application is
// still running. Callers index trayApps only after true, when no refresh has replaced the list.
bool TopBarPopover::TrayRowRunning(int32_t index) {
    if (!InList(trayApps, index)) return false;
    if (services.trayAppRunning(trayApps[index])) return true;
    // The row outlived its application: nothing is done to it, and the list
    // is read again so the row goes.
    if (RefreshData(false)) Relayout();
    return false;
}

// A step of 0 jumps to the current month. Any other step moves the shown month through
// StepCalendarMonth, which updates calendarYear and calendarMonth in place.
void TopBarPopover::ShowCalendarMonth(int step) {
    if (step == 0) {
        const SYSTEMTIME today = services.localTime();
        calendarYear = today.wYear;
        calendarMonth = today.wMonth;
    } else {
        StepCalendarMonth(calendarYear, calendarMonth, step);
    }
    Redraw();
    LogMessage(L"Calendar shows %d-%02d", static_cast<int>(calendarYear), static_cast<int>(calendarMonth));
}

// Only the sliders need a position, and only along x, so y goes unused.
void TopBarPopover::OnClick(HitItem hit, float x, float y) {
    (void)y;
    // A click while the key prompt runs would open a second prompt inside
    // the first, whose end would clear the flag under it.
    if (modalOpen) return;
    switch (hit.id) {
        case kHitVolume:
            SlideTo(kVolumeDrag, x);
            return;
        case kHitMute:
            // The device's own mute state is read and inverted. RefreshData then reads it back, so
            // the local muted flag follows the device rather than being flipped here.
            if (Microsoft::WRL::ComPtr<IAudioEndpointVolume> endpoint = services.endpointVolume()) {
                BOOL mutedNow = FALSE;
                if (SUCCEEDED(endpoint->GetMute(&mutedNow))) endpoint->SetMute(mutedNow ? FALSE : TRUE, nullptr);
            }
            RefreshData(false);
            Redraw();
            if (callbacks.onStatusChanged) callbacks.onStatusChanged();
            return;
        case kHitAudioDevice:
            // A row whose id is empty cannot be made the default, so the click is ignored.
            if (!InList(audioDevices, hit.index) || audioDevices[hit.index].id.empty()) return;
            services.setDefaultEndpoint(audioDevices[hit.index].id);
            RefreshData(false);
            Redraw();
            if (callbacks.onStatusChanged) callbacks.onStatusChanged();
            return;
        case kHitSoundSettings:
            // Settings links hide the panel first and then open their ms-settings page.
            Hide();
            services.shellOpen(L"ms-settings:sound");
            return;
        case kHitWifiSwitch:
            // Toggles relative to the radio state last read.
            SwitchWifi(!wifi.radioOn);
            return;
        case kHitWifiRefresh:
            // The scanning text stays until kWifiTimer fires after kScanStatusMs and reads the
            // state again.
            statusLine = L"正在扫描附近无线网络...";
            RefreshData(true);
            Redraw();
            SetTimer(Window(), kWifiTimer, kScanStatusMs, nullptr);
            return;
        case kHitNetwork:
            ClickNetwork(hit.index);
            return;
        case kHitWifiOn:
            SwitchWifi(true);
            return;
        case kHitWifiSettings:
            Hide();
            services.shellOpen(L"ms-settings:network-wifi");
            return;
        case kHitBluetoothSwitch:
            // Bluetooth toggles relative to the last read state and is read again at once, with no
            // status line.
            services.setRadioState(vantreel::RadioKind::Bluetooth, !bluetooth.radioOn);
            RefreshData(false);
            Redraw();
            if (callbacks.onStatusChanged) callbacks.onStatusChanged();
            return;
        case kHitBluetoothSettings:
            Hide();
            services.shellOpen(L"ms-settings:bluetooth");
            return;
        case kHitBatterySettings:
            Hide();
            services.shellOpen(L"ms-settings:powersleep");
            return;
        case kHitTile:
            RunTileAction(hit.index);
            return;
        case kHitBrightness:
            if (!brightness.supported) return;
            SlideTo(kBrightnessDrag, x);
            // SlideTo's write may have been skipped by the throttle, so the final percent is
            // written here unconditionally.
            services.setDisplayBrightness(monitor, brightness.percent);
            return;
        case kHitPreviousMonth:
            ShowCalendarMonth(-1);
            return;
        case kHitToday:
            ShowCalendarMonth(0);
            return;
        case kHitNextMonth:
            ShowCalendarMonth(1);
            return;
        case kHitNotificationCenter:
            Hide();
            // The owner's callback is used when one is given; otherwise the Win+N chord is sent.
            if (callbacks.onOpenNotificationCenter) {
                callbacks.onOpenNotificationCenter();
            } else {
                services.sendWinKeyChord('N');
            }
            return;
        case kHitDateSettings:
            Hide();
            services.shellOpen(L"ms-settings:dateandtime");
            return;
        case kHitTrayRow: {
            if (!TrayRowRunning(hit.index)) return;
            // The copy is taken after TrayRowRunning has confirmed the index and before Hide.
            const TrayIconInfo app = trayApps[hit.index];
            Hide();
            services.activateTrayIcon(app);
            return;
        }
        case kHitTrayClose: {
            if (!TrayRowRunning(hit.index)) return;
            const TrayIconInfo app = trayApps[hit.index];
            // The normalized key is what forgetTrayIcon receives and what the removal compares, so
            // rows whose stored keys differ only in ways NormalizePathKey evens out are removed
            // together.
            const std::wstring key = NormalizePathKey(app.key);
            ++userEditCount;
            services.forgetTrayIcon(key);
            services.closeTrayApp(app);
            // Erase-remove drops every row with that key, not just the clicked one, without
            // waiting for a fresh read.
            trayApps.erase(RemoveTrayItemsByKey(trayApps.begin(), trayApps.end(), key), trayApps.end());
            Relayout();
            if (callbacks.onStatusChanged) callbacks.onStatusChanged();
            return;
        }
        case kHitTrayHide: {
            if (!TrayRowRunning(hit.index)) return;
            const std::wstring key = NormalizePathKey(trayApps[hit.index].key);
            // The hidden set is kept by the owner. The redraw picks up the change because
            // PaintTrayApps reads config->hiddenTrayApps.
            if (callbacks.onHiddenTrayAppToggled) callbacks.onHiddenTrayAppToggled(key);
            Redraw();
            return;
        }
        default:
            return;
    }
}

void TopBarPopover::OnDeactivated() {
    // A panel that is already hidden, or whose key prompt owns the focus, is left alone.
    if (!visible || modalOpen) return;
    const uint64_t elapsed = services.tickCount() - shownTick;
    LogMessage(L"Popover: deactivated %llu ms after it showed", static_cast<unsigned long long>(elapsed));
    // For example, a deactivation 80 ms after showing arms kGraceTimer for kDeactivationGraceMs −
    // 80 ms.
    if (elapsed >= kDeactivationGraceMs) {
        Hide();
        return;
    }
    // Too early to tell a real switch from the click that opened us: look
    // again once the grace time is over.
    SetTimer(Window(), kGraceTimer, static_cast<UINT>(kDeactivationGraceMs - elapsed), nullptr);
}

const platform::WindowBinding<TopBarPopover> TopBarPopover::kWindowBinding{
    L"TopBarPopover::HandleMessage", kWindowHandle, platform::MessageHandler<&TopBarPopover::HandleMessage>};

LRESULT TopBarPopover::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = Window();
    // Client pixels are converted to DIPs and the margin is subtracted, so the coordinates match
    // the AddHit rectangles. For example, at scale 1.5 pixel 90 becomes 60 − kMarginDip. The
    // conversion runs for every message, but only mouse messages use it.
    const float x = static_cast<float>(GET_X_LPARAM(lParam)) / scale - kMarginDip;
    const float y = static_cast<float>(GET_Y_LPARAM(lParam)) / scale - kMarginDip;
    switch (message) {
        case WM_ACTIVATE:
            if (LOWORD(wParam) == WA_INACTIVE) OnDeactivated();
            break;
        case WM_KEYDOWN:
            // Only Escape hides the panel; other keys go on to DefWindowProcW.
            if (wParam != VK_ESCAPE) break;
            Hide();
            return 0;
        case kClickElsewhereMessage:
            if (!visible || modalOpen) return 0;
            LogMessage(L"Popover: a click on another program's window closes it");
            Hide();
            return 0;
        case WM_POPOVER_DATA_READY:
            // A zero wait makes this a non-blocking poll: if nothing is ready the message is
            // dropped. A reading is filled in even while hidden, but the layout is redone only
            // while visible.
            if (std::optional<PopoverReading> reading = reader.Take(std::chrono::milliseconds(0))) {
                Fill(*reading);
                if (visible) Relayout();
            }
            return 0;
        case WM_TIMER:
            switch (wParam) {
                case kClockTimer:
                    if (visible && kind == PopoverKind::Calendar) Redraw();
                    return 0;
                case kWifiTimer:
                    // The timer is one-shot: it is killed on its first tick. A hidden panel keeps
                    // its status line until the next action.
                    KillTimer(hwnd, kWifiTimer);
                    if (!visible) return 0;
                    statusLine.clear();
                    RefreshData(false);
                    Relayout();
                    if (callbacks.onStatusChanged) callbacks.onStatusChanged();
                    return 0;
                case kScreenOffTimer:
                    // One-shot: killed before the screens are asked to turn off, so the request is
                    // made once.
                    KillTimer(hwnd, kScreenOffTimer);
                    services.monitorPowerOff();
                    LogMessage(L"Popover: the screens were asked to turn off");
                    return 0;
                case kHotspotTimer:
                    KillTimer(hwnd, kHotspotTimer);
                    if (!visible) return 0;
                    // The switching flag is cleared and the hotspot state is read fresh, replacing
                    // whatever was shown during the switch.
                    hotspotSwitching = false;
                    hotspot = services.hotspotStatus();
                    Redraw();
                    return 0;
                case kGraceTimer:
                    KillTimer(hwnd, kGraceTimer);
                    // If the panel has regained the foreground nothing happens. Otherwise
                    // OnDeactivated runs again, now past the grace time, and hides the panel.
                    if (visible && services.foregroundWindow() != hwnd) OnDeactivated();
                    return 0;
                default:
                    break;
            }
            break;
        case WM_MOUSEMOVE: {
            // TrackMouseEvent asks for a single WM_MOUSELEAVE. The flag stops re-registering on
            // every move, and WM_MOUSELEAVE clears it.
            if (!trackingMouse) {
                TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, hwnd, 0};
                TrackMouseEvent(&track);
                trackingMouse = true;
            }
            // During a drag, moves go only to the slider and the hover state is frozen.
            if (dragSlider != kNoDrag) {
                DragSlider(x);
                return 0;
            }
            const HitItem* hit = HitTest(x, y);
            // No hit gives the pair (0, -1), which is also what WM_MOUSELEAVE sets and what
            // IsHovered never matches.
            const int32_t id = hit ? hit->id : 0;
            const int32_t index = hit ? hit->index : -1;
            // A redraw happens only when the hovered rectangle changes, not on every move.
            if (id != hoverId || index != hoverIndex) {
                hoverId = id;
                hoverIndex = index;
                Redraw();
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            if (modalOpen) return 0;
            const HitItem* hit = HitTest(x, y);
            if (!hit) return 0;
            // A press starts a drag only on the volume track or on a supported brightness track;
            // other hits act on release, through OnClick. Capture keeps the moves and the release
            // coming when the pointer leaves the window.
            if (hit->id == kHitVolume) {
                dragSlider = kVolumeDrag;
            } else if (hit->id == kHitBrightness && brightness.supported) {
                dragSlider = kBrightnessDrag;
            } else {
                return 0;
            }
            SetCapture(hwnd);
            DragSlider(x);
            return 0;
        }
        case WM_LBUTTONUP: {
            // A release that ends a drag never reaches OnClick. The drag kind is read before
            // dragSlider is cleared.
            if (dragSlider != kNoDrag) {
                DragSlider(x);
                const bool brightnessDrag = dragSlider == kBrightnessDrag;
                dragSlider = kNoDrag;
                // ReleaseCapture triggers WM_CAPTURECHANGED, which would clear dragSlider too; it
                // is already clear here.
                if (GetCapture() == hwnd) ReleaseCapture();
                // The throttle may have skipped the last steps: the final
                // position is always written.
                if (brightnessDrag && brightness.supported) services.setDisplayBrightness(monitor, brightness.percent);
                return 0;
            }
            if (modalOpen) return 0;
            // Only the content area counts as inside. A release in the surrounding margin hides
            // the panel like an outside click.
            if (x >= 0.0f && x <= width && y >= 0.0f && y <= height) {
                if (const HitItem* hit = HitTest(x, y)) OnClick(*hit, x, y);
            } else {
                Hide();
            }
            return 0;
        }
        case WM_MOUSEWHEEL: {
            const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
            // The sound panel uses only the delta's sign. Wi-Fi scrolls only when there are more
            // networks than fit; every other case falls through to DefWindowProcW.
            if (kind == PopoverKind::Sound) {
                services.adjustVolumeBy(delta > 0 ? kWheelVolumeStep : -kWheelVolumeStep);
                RefreshData(false);
                Redraw();
                if (callbacks.onStatusChanged) callbacks.onStatusChanged();
                return 0;
            }
            if (kind == PopoverKind::Wifi && wifi.networks.size() > kWifiVisibleRows) {
                wifiScroll = ScrollWifiRows(wifiScroll, delta, wifi.networks.size());
                Redraw();
                return 0;
            }
            break;
        }
        case WM_CAPTURECHANGED:
            // Losing capture in any other way ends the drag without the final brightness write
            // that WM_LBUTTONUP makes.
            dragSlider = kNoDrag;
            break;
        case WM_MOUSELEAVE:
            trackingMouse = false;
            if (hoverId != 0 || hoverIndex != -1) {
                hoverId = 0;
                hoverIndex = -1;
                Redraw();
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
