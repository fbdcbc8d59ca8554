/*
 * Runs the notification center on its window. Opening copies the owner's list and strips the ids
 * dismissed here, then lays out the rows against the monitor's work height, tints, redraws and
 * places the glass. It then arms a refresh timer and a watch for clicks on other programs.
 * Pointer, wheel, key, timer and activation messages come in through a binding to
 * HandleCenterMessage, which routes clicks by hit target and reports dismissals, clear-all and the
 * do-not-disturb toggle through the owner's callbacks. Layout must run before placement, because
 * placement reads the panel size that layout has just set.
 */
#include "notify/NotificationCenterPanel.h"

#include <windowsx.h>

#include <algorithm>
#include <exception>

#include "notify/CenterLayout.h"
#include "notify/NotificationHits.h"
#include "notify/NotificationPlacement.h"
#include "platform/Log.h"
#include "platform/WindowBase.h"

namespace {

constexpr wchar_t kCenterClass[] = L"VantreelNotifCenterWindow";

}  // namespace

void NotificationCenterPanel::RetireDismissed(std::vector<NotificationItem>& list) const {
    // With nothing dismissed the list is left alone; otherwise every item whose id is in the set
    // is erased in place, and the rest keep their order.
    if (dismissedIds.empty()) return;
    std::erase_if(list, [this](const NotificationItem& item) { return dismissedIds.count(item.id) != 0; });
}

void NotificationCenterPanel::EnsureCenterWindow() {
    EnsureWindow(kCenterClass, &CenterWndProc, L"VantreelNotificationCenter", 0, 380, 320, GlassStyle::Panel);
}

void NotificationCenterPanel::LayoutCenter() {
    // -1 stays if MonitorRect cannot read the monitor's info, since it also writes -1 then;
    // LayoutCenterPanel receives that value as it is.
    int workHeight = -1;
    shared.MonitorRect(nullptr, &workHeight);
    CenterLayout layout = LayoutCenterPanel(workHeight, shared.scale, static_cast<int32_t>(items.size()), scrollRow);
    panelWidth = layout.panelWidth;
    panelHeight = layout.panelHeight;
    visibleRows = layout.visibleRows;
    // scrollRow goes into the layout and is replaced by the layout's answer, so later redraws and
    // wheel steps start from the corrected row.
    scrollRow = layout.scrollRow;
}

void NotificationCenterPanel::PlaceCenter() {
    if (!Window()) return;
    // Uses panelWidth and panelHeight as LayoutCenter last set them, so a layout has to come
    // first.
    ShowAt(PlaceCenterPanel(shared.MonitorRect(), shared.scale, panelWidth, panelHeight), SWP_SHOWWINDOW);
}

void NotificationCenterPanel::Show(const std::vector<NotificationItem>& list, bool quiet) {
    // The owner's list is copied, then earlier dismissals are removed, so a row dismissed here
    // stays gone even when the owner still lists it.
    items = list;
    RetireDismissed(items);
    doNotDisturb = quiet;
    // Each opening starts at the top with no hovered row.
    scrollRow = 0;
    hoverId = 0;
    hoverIndex = -1;
    EnsureCenterWindow();
    // Returns before visible is set, so a failed opening leaves Hide a no-op and fires no
    // onHidden.
    if (!Window() || !Target()) return;
    LayoutCenter();
    // The painters take their colours from the glass's tint.
    TintGlass();
    RedrawCenter();
    PlaceCenter();
    visible = true;
    // shownAt is the start of the deactivation grace time that OnDeactivated measures.
    shownAt = shared.system.tickCount();
    // Every 30 seconds kTimer redraws the visible center and presents.
    SetTimer(Window(), kTimer, 30000, nullptr);
    clickElsewhere.Arm(Window(), kClickElsewhereMessage);
    AllowSetForegroundWindow(ASFW_ANY);
    // Logged: without the foreground no deactivation comes, and only clickElsewhere closes it.
    const bool foreground = SetForegroundWindow(Window()) != FALSE;
    SetFocus(Window());
    LogMessage(L"Notification center: shown%s", foreground ? L"" : L", without the foreground");
}

void NotificationCenterPanel::UpdateItems(const std::vector<NotificationItem>& list, bool quiet) {
    items = list;
    RetireDismissed(items);
    doNotDisturb = quiet;
    // Without a visible, live window the list is only stored, which is what Items() reports.
    if (!visible || !Window() || !IsWindow(Window())) return;
    try {
        LayoutCenter();
        RedrawCenter();
        PlaceCenter();
    } catch (const comp::HResultError& error) {
        LogMessage(L"NotificationCenterPanel::UpdateItems winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

void NotificationCenterPanel::Restyle() {
    if (!visible || !Window()) return;
    TintGlass();
    LayoutCenter();
    RedrawCenter();
    PlaceCenter();
}

void NotificationCenterPanel::Hide() {
    // The early return makes onHidden fire once per showing, however many paths call Hide.
    if (!visible) return;
    visible = false;
    hoverId = 0;
    hoverIndex = -1;
    clickElsewhere.Disarm();
    if (Window() && IsWindow(Window())) {
        KillTimer(Window(), kTimer);
        KillTimer(Window(), kGraceTimer);
        ShowWindow(Window(), SW_HIDE);
    }
    // The content is cleared and the kept card pixels are dropped, so the next opening paints from
    // scratch.
    Content().Clear();
    cards.Forget();
    if (callbacks.onHidden) callbacks.onHidden();
}

void NotificationCenterPanel::Destroy() {
    // The watch is disarmed and the timers are stopped while the window still exists, before the
    // base class destroys it.
    clickElsewhere.Disarm();
    if (Window() && IsWindow(Window())) {
        KillTimer(Window(), kTimer);
        KillTimer(Window(), kGraceTimer);
    }
    GlassWindow::Destroy();
}

void NotificationCenterPanel::DismissRow(int64_t id) {
    // The owner's answer may come later or never: the row goes now, for good.
    dismissedIds.insert(id);
    RetireDismissed(items);
    if (callbacks.onDismiss) callbacks.onDismiss(id);
}

void NotificationCenterPanel::Click(float x, float y) {
    // The point is in panel DIP with the shadow margin taken off. At scale 1, a pixel x of 10
    // gives 10 - 14 = -4, so a click in the margin closes the center.
    if (x < 0 || x > panelWidth || y < 0 || y > panelHeight) {
        Hide();
        return;
    }
    const HitItem* hit = FindHitItem(hits, x, y);
    if (!hit) return;
    const int32_t id = hit->id;
    const int32_t index = hit->index;
    // The hit index is checked against the current items, because a hit may point past a list that
    // has since shrunk.
    const bool validRow = index >= 0 && index < static_cast<int32_t>(items.size());
    switch (id) {
        case kHitDoNotDisturb:
            if (callbacks.onSetDoNotDisturb) callbacks.onSetDoNotDisturb(!doNotDisturb);
            break;
        case kHitClearAll:
            // What is listed goes now and for good, by id, like a dismissed row:
            // a stamp ahead of the clock would outlast the owner's watermark.
            for (const NotificationItem& item : items) dismissedIds.insert(item.id);
            items.clear();
            if (callbacks.onClearAll) callbacks.onClearAll();
            break;
        case kHitCard: {
            if (!validRow) return;
            // A copy: the owner's dismiss replaces the list under us.
            NotificationItem clicked = items[index];
            DismissRow(clicked.id);
            // Dismiss first, then hide, and only then activate the copy, so the activated item no
            // longer depends on items.
            Hide();
            shared.system.activate(clicked);
            return;
        }
        case kHitCardClose:
            if (!validRow) return;
            DismissRow(items[index].id);
            break;
        case kHitSettings:
            Hide();
            shared.system.shellOpen(L"ms-settings:notifications");
            return;
        case kHitSystemPanel:
            Hide();
            shared.system.sendWinKeyChord('N');
            return;
        default:
            return;
    }
    // Only the branches that break get here: a center still open after a dismissal, a clear-all or
    // a toggle is laid out again and redrawn.
    if (visible) {
        LayoutCenter();
        RedrawCenter();
        PlaceCenter();
    }
}

void NotificationCenterPanel::OnDeactivated() {
    if (!visible) return;
    // Both values come from the tick count, so the difference is the time since showing.
    uint64_t elapsed = shared.system.tickCount() - shownAt;
    LogMessage(L"Notification center: deactivated %llu ms after it showed", static_cast<unsigned long long>(elapsed));
    // Deactivated 40 ms after showing: the grace timer is set for 120 - 40 = 80 ms. When it fires
    // while another window is in front, this runs again with at least 120 ms elapsed and hides the
    // center.
    if (elapsed >= kDeactivationGraceMs) {
        Hide();
        return;
    }
    // Too early to tell a real switch from the click that opened us: look
    // again once the grace time is over.
    SetTimer(Window(), kGraceTimer, static_cast<UINT>(kDeactivationGraceMs - elapsed), nullptr);
}

const platform::WindowBinding<NotificationWindow> NotificationCenterPanel::kWindowBinding =
    Binding<NotificationCenterPanel, &NotificationCenterPanel::HandleCenterMessage>(
        L"NotificationCenterPanel::HandleCenterMessage");

LRESULT CALLBACK NotificationCenterPanel::CenterWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return platform::WindowProcedure<kWindowBinding>(hwnd, message, wParam, lParam);
}

NotificationCenterPanel::Answer NotificationCenterPanel::HandleCenterMessage(UINT message, WPARAM wParam, float x,
                                                                             float y) {
    switch (message) {
        case WM_ACTIVATE:
            // Only losing activation matters; gaining it does nothing.
            if (LOWORD(wParam) == WA_INACTIVE) OnDeactivated();
            return 0;
        case WM_KEYDOWN:
            // Any key but Escape leaves the loop and gets std::nullopt.
            if (wParam != VK_ESCAPE) break;
            Hide();
            return 0;
        case kClickElsewhereMessage:
            if (!visible) return 0;
            LogMessage(L"Notification center: a click on another program's window closes it");
            Hide();
            return 0;
        case WM_TIMER:
            if (wParam == kTimer) {
                if (visible) RedrawCenter();
                shared.Present();
            } else if (wParam == kGraceTimer) {
                // The grace timer fires once; it is only rechecked if the center is still visible
                // and not in front.
                KillTimer(Window(), kGraceTimer);
                if (visible && shared.system.foregroundWindow() != Window()) OnDeactivated();
            }
            return 0;
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
            if (FollowPointer(message, x, y)) {
                RedrawCenter();
                shared.Present();
            }
            return 0;
        case WM_LBUTTONUP:
            Click(x, y);
            shared.Present();
            return 0;
        case WM_MOUSEWHEEL: {
            // The wheel delta, the item count and the visible rows give the next top row; the same
            // row means no redraw.
            int32_t next = ScrollAfterWheel(scrollRow, GET_WHEEL_DELTA_WPARAM(wParam),
                                            static_cast<int32_t>(items.size()), visibleRows);
            if (next != scrollRow) {
                scrollRow = next;
                RedrawCenter();
                shared.Present();
            }
            return 0;
        }
        case kPaintAheadMessage:
            // One card per message, so that input waits for one card at most.
            paintAheadPosted = false;
            if (PaintNextRowAhead()) paintAheadPosted = PostMessageW(Window(), kPaintAheadMessage, 0, 0) != FALSE;
            return 0;
        default:
            break;
    }
    // std::nullopt marks the message as not answered here.
    return std::nullopt;
}
