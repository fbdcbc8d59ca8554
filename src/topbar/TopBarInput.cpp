// The bar's window procedure: status and app-bar messages, hover, clicks,
// right clicks and the wheel. The bar never takes activation; menus run
// modally inside the click that opened them.
#include <windowsx.h>

#include <algorithm>

#include "platform/Log.h"
#include "topbar/TopBarMenus.h"
#include "topbar/TopBarWindow.h"

namespace {

// Id of the timer whose ticks drive StatusTick; other timer ids are ignored here.
constexpr UINT_PTR kStatusTimer = 1;

// The panel a left click on a status item opens; None for other items.
PopoverKind PopoverKindForItem(int32_t id) {
    switch (id) {
        case kTopBarSound:
            return PopoverKind::Sound;
        case kTopBarNetwork:
            return PopoverKind::Wifi;
        case kTopBarBluetooth:
            return PopoverKind::Bluetooth;
        case kTopBarBattery:
            return PopoverKind::Battery;
        case kTopBarControlCenter:
            return PopoverKind::ControlCenter;
        case kTopBarClock:
            return PopoverKind::Calendar;
        case kTopBarTrayOverflow:
            return PopoverKind::TrayApps;
        default:
            return PopoverKind::None;
    }
}

}  // namespace

const platform::WindowBinding<TopBarWindow> TopBarWindow::kWindowBinding{
    L"TopBarWindow::HandleMessage", kWindowHandle, platform::MessageHandler<&TopBarWindow::HandleMessage>};

LRESULT TopBarWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A nested menu loop may shut the bar down under this very message.
    HWND hwnd = Window();
    switch (message) {
        case WM_TOPBAR_STATUS_READY:
            ConsumeAsyncStatus();
            // A status request made while the worker was busy is only remembered. Once the answer
            // is consumed, one new request runs, so several requests collapse into one.
            if (statusWantedAgain && !statusWorker.Busy()) {
                statusWantedAgain = false;
                RefreshStatusAsync();
            }
            return 0;
        case WM_TOPBAR_NOTIFICATIONS_READY:
            feed.Take(monitor, scale, hiddenForFullscreen);
            return 0;
        case WM_TOPBAR_REDRAW:
            redrawPosted = false;
            Redraw();
            return 0;
        case WM_TOPBAR_CLOCK_AHEAD:
            PaintClockAhead();
            return 0;
        case WM_TOPBAR_APPBAR_NOTIFY:
            // ABN_POSCHANGED moves the bar again. With ABN_FULLSCREENAPP, a nonzero lParam means a
            // full-screen app has opened and zero means it has gone.
            if (wParam == ABN_POSCHANGED) {
                UpdatePosition();
            } else if (wParam == ABN_FULLSCREENAPP) {
                SetShellFullscreen(lParam != 0);
            }
            return 0;
        case WM_MOUSEACTIVATE:
            // Clicks never activate the bar, so the window in front keeps the foreground that the
            // input toggle and left menus act on.
            return MA_NOACTIVATE;
        case WM_TIMER:
            // Ticks are ignored while the bar is hidden.
            if (wParam == kStatusTimer && showTopBar) StatusTick();
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
            return 0;
        case WM_MOUSELEAVE:
            OnMouseLeave();
            return 0;
        case WM_LBUTTONUP: {
            // Client pixels divided by the scale give DIP. For example, x 150 at scale 1.5 is
            // tested at 100 DIP.
            const int hit = HitTest(static_cast<float>(GET_X_LPARAM(lParam)) / scale,
                                    static_cast<float>(GET_Y_LPARAM(lParam)) / scale);
            if (hit >= 0) OnItemClick(TopBarItem(items[hit]));
            return 0;
        }
        case WM_RBUTTONUP:
            // A right click that is not handled, and a wheel notch over anything but the sound
            // item, fall through to DefWindowProcW.
            if (menu && OnRightClick(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))) return 0;
            break;
        case WM_MOUSEWHEEL:
            if (OnWheel(wParam, lParam)) return 0;
            break;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void TopBarWindow::OnMouseMove(int x, int y) {
    // Leave tracking is one-shot. OnMouseLeave clears the flag, so the first move after each leave
    // arms it again.
    if (!trackingMouse) {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = Window();
        track.dwHoverTime = 0;
        TrackMouseEvent(&track);
        trackingMouse = true;
    }
    const int hit = HitTest(static_cast<float>(x) / scale, static_cast<float>(y) / scale);
    const int32_t hovered = hit >= 0 ? items[hit].id : 0;
    // Redraws only when the hovered item changes, so moves within one item cost nothing.
    if (hovered == hoveredItemId) return;
    hoveredItemId = hovered;
    Redraw();
}

void TopBarWindow::OnMouseLeave() {
    trackingMouse = false;
    if (hoveredItemId == 0) return;
    hoveredItemId = 0;
    Redraw();
}

bool TopBarWindow::OnWheel(WPARAM wParam, LPARAM lParam) {
    // Wheel positions come in screen coordinates, hence ScreenToClient before the DIP hit test.
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(Window(), &point);
    const int hit = HitTest(static_cast<float>(point.x) / scale, static_cast<float>(point.y) / scale);
    if (hit < 0 || items[hit].id != kTopBarSound) return false;
    // Each notch moves the volume by 4 percent in its direction, whatever the delta's size.
    const float delta = GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 0.04f : -0.04f;
    actions.adjustVolumeBy(delta);
    // Shown at once; the muted flag waits for the next full status.
    status.volume = std::clamp(status.volume + delta, 0.0f, 1.0f);
    // The refresh brings back the real level and the muted flag after the local guess.
    RefreshStatusAsync();
    Redraw();
    return true;
}

void TopBarWindow::OnItemClick(const TopBarItem& item) {
    const int32_t id = item.id;
    LogMessage(L"TopBar click id=%d", id);
    // The notifications item toggles the center and closes any open panel first.
    if (id == kTopBarNotifications) {
        popover.Hide();
        if (feed.center.CenterVisible()) {
            feed.center.HideCenter();
        } else {
            ShowNotificationCenter();
        }
        return;
    }
    if (id == kTopBarTrayToggle) {
        popover.Hide();
        feed.center.HideCenter();
        ToggleTrayCollapsed();
        return;
    }
    if (id >= kTopBarTrayIconBase) {
        popover.Hide();
        feed.center.HideCenter();
        const size_t index = static_cast<size_t>(id - kTopBarTrayIconBase);
        // The index is checked against the icons shown now, and the icon is copied before
        // activation.
        if (index < shownTrayIcons.size()) {
            const TrayIconInfo icon = shownTrayIcons[index];
            actions.activateTrayIcon(icon);
        }
        return;
    }
    if (id == kTopBarInputMethod) {
        popover.Hide();
        actions.toggleInputMode(foreground.hwnd);
        // The indicator is read again at once for the same window the toggle acted on.
        status.inputIndicator = system.inputIndicator(foreground.hwnd);
        Redraw();
        return;
    }
    const PopoverKind kind = PopoverKindForItem(id);
    if (kind != PopoverKind::None) {
        // A second click on the same item closes its panel; a click on another
        // status item switches the open panel in place.
        if (popover.visible && popover.kind == kind) {
            popover.Hide();
            return;
        }
        // The panel first: the item's highlight follows it with the next commit.
        activeItemId = id;
        // The panel is anchored at the clicked item's right edge on this bar's monitor.
        popover.Show(kind, monitor, BarAnchorAt(monitorRect, item.right, scale), *config, scale);
        Redraw();
        return;
    }
    // Ids from the logo to the go menu open the left menus; any other id does nothing.
    if (id >= kTopBarLogo && id <= kTopBarGoMenu) OpenLeftMenu(item);
}

bool TopBarWindow::OnRightClick(int x, int y) {
    const float dipX = static_cast<float>(x) / scale;
    const float dipY = static_cast<float>(y) / scale;
    const int hit = HitTest(dipX, dipY);
    LogMessage(L"TopBar rbutton dip=(%.1f,%.1f) idx=%d id=%d", dipX, dipY, hit, hit >= 0 ? items[hit].id : -1);
    if (hit < 0) return false;
    const TopBarItem item = items[hit];
    // Any open panel is closed before a right-click menu opens.
    popover.Hide();
    const POINT anchor = BarRightClickAnchor(monitorRect, item.right, scale);
    // Right-click menus belong to no item: no highlight and no onPopupClosed.
    if (item.id == kTopBarInputMethod) {
        ShowInputMenu(anchor);
        return true;
    }
    if (item.id == kTopBarNotifications) {
        ShowNotificationMenu(anchor);
        return true;
    }
    if (item.id == kTopBarTrayToggle) {
        ShowTrayToggleMenu(anchor);
        return true;
    }
    if (item.id >= kTopBarTrayIconBase) {
        const size_t index = static_cast<size_t>(item.id - kTopBarTrayIconBase);
        // A stale index returns false, so the message goes on to DefWindowProcW.
        if (index >= shownTrayIcons.size()) return false;
        ShowTrayIconMenu(anchor, index);
        return true;
    }
    return false;
}
