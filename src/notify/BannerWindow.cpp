/*
 * Runs the banner stack's window. Show merges new items into `stack` through AddBanners, creates
 * the non-activating window on first need, then tints, redraws and places it, and starts a 250 ms
 * timer. Each tick goes to ExpireTick, which drops due banners unless the pointer rests on the
 * panel. Every change to the stack sets panelHeight first, then RedrawBanners, then PlaceBanners.
 * Mouse messages reach HandleBannerMessage through kWindowBinding with points in panel DIP: moves
 * update the hover state, and clicks remove the banner that was hit. Hide and Destroy are where
 * the timer is stopped.
 */
#include "notify/BannerWindow.h"

#include <windowsx.h>

#include <exception>

#include "notify/NotificationHits.h"
#include "notify/NotificationPlacement.h"
#include "platform/Log.h"
#include "platform/WindowBase.h"

namespace {

constexpr wchar_t kBannerClass[] = L"VantreelNotifBannerWindow";

}  // namespace

void BannerWindow::EnsureBannerWindow() {
    // Never activated: a banner must not take the focus from what the user is doing.
    EnsureWindow(kBannerClass, &BannerWndProc, L"VantreelNotificationBanner", WS_EX_NOACTIVATE, 360, 120,
                 GlassStyle::Popup);
}

// The width is fixed at 336 DIP and the height follows the banner count. PlaceBannerPanel turns
// the height into a screen rectangle on the shared monitor at the shared scale. Nothing is shown
// before the window exists or while the stack is empty.
void BannerWindow::PlaceBanners() {
    if (!Window() || stack.empty()) return;
    panelWidth = 336.0f;
    panelHeight = BannerPanelHeight(static_cast<int>(stack.size()));
    ShowAt(PlaceBannerPanel(shared.MonitorRect(), shared.scale, panelHeight), SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

// Painting needs a banner to show and a DirectWrite factory. PaintBanners also rebuilds `hits`, so
// hit testing always matches the last redraw.
void BannerWindow::RedrawBanners() {
    if (stack.empty()) return;
    RedrawContent(L"BannerWindow::RedrawBanners", [&](CompositionHost& host) {
        if (!shared.device->dwriteFactory) return;
        host.Paint(Content().surface, [&](ID2D1DeviceContext* dc) { PaintBanners(dc); });
    });
}

void BannerWindow::Show(const std::vector<NotificationItem>& newItems) {
    // One tick count serves both AddBanners and the log line, so the logged time is the time the
    // banners were stamped with.
    const ULONGLONG now = shared.system.tickCount();
    AddBanners(stack, newItems, now);
    // If the stack is still empty after adding, there is nothing to show and no window is created
    // for it.
    if (stack.empty()) return;
    EnsureBannerWindow();
    if (!Window() || !Target()) return;
    panelHeight = BannerPanelHeight(static_cast<int>(stack.size()));
    TintGlass();
    RedrawBanners();
    // Placing comes after the redraw, so the window is shown with its content already painted.
    PlaceBanners();
    visible = true;
    // Calling SetTimer again with the same id on a later Show only restarts it. The 250 ms period
    // bounds how long a due banner can linger.
    SetTimer(Window(), kTimer, 250, nullptr);
    // Stamped with the clock the banners expire by.
    LogMessage(L"Banners shown: %u at tick %llu", static_cast<unsigned>(stack.size()), now);
}

// Stack and hover state are cleared even when already hidden, so a later Show starts empty.
// Logging, the timer, hiding and the content are handled only for a visible window.
void BannerWindow::Hide() {
    stack.clear();
    hoverId = 0;
    hoverIndex = -1;
    hovered = false;
    if (!visible) return;
    visible = false;
    LogMessage(L"Banners hidden at tick %llu", shared.system.tickCount());
    if (Window() && IsWindow(Window())) {
        KillTimer(Window(), kTimer);
        ShowWindow(Window(), SW_HIDE);
    }
    Content().Clear();
}

void BannerWindow::Restyle() {
    if (!visible || !Window()) return;
    TintGlass();
    RedrawBanners();
    PlaceBanners();
}

void BannerWindow::Destroy() {
    if (Window() && IsWindow(Window())) KillTimer(Window(), kTimer);
    GlassWindow::Destroy();
}

// Out-of-range indexes are ignored. The item is copied before erasing so it can still be activated
// after the stack, and perhaps the window, are gone. Hover is reset because every later index
// shifts down by one.
void BannerWindow::Remove(int index, bool activate) {
    if (index < 0 || index >= static_cast<int>(stack.size())) return;
    NotificationItem removed = stack[index].item;
    stack.erase(stack.begin() + index);
    hoverId = 0;
    hoverIndex = -1;
    if (stack.empty()) {
        Hide();
    } else {
        panelHeight = BannerPanelHeight(static_cast<int>(stack.size()));
        RedrawBanners();
        PlaceBanners();
    }
    if (activate) shared.system.activate(removed);
}

void BannerWindow::ExpireTick() {
    if (!visible) return;
    // While hovered, nothing expires. heldLogged follows whether all banners are due, so the line
    // is logged once per hold and rearmed when that changes.
    if (hovered) {
        const uint64_t now = shared.system.tickCount();
        // Said once all of them are due: without the pointer they would be gone.
        const bool due = AllBannersDue(stack, now);
        if (due && !heldLogged) LogMessage(L"Banners: kept past their time under the pointer at tick %llu", now);
        heldLogged = due;
        return;
    }
    heldLogged = false;
    // ExpireBanners reports whether anything was removed; only then is the panel resized and
    // redrawn.
    if (!ExpireBanners(stack, shared.system.tickCount())) return;
    if (stack.empty()) {
        Hide();
        return;
    }
    panelHeight = BannerPanelHeight(static_cast<int>(stack.size()));
    RedrawBanners();
    PlaceBanners();
}

const platform::WindowBinding<NotificationWindow> BannerWindow::kWindowBinding =
    Binding<BannerWindow, &BannerWindow::HandleBannerMessage>(L"BannerWindow::HandleBannerMessage");

LRESULT CALLBACK BannerWindow::BannerWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return platform::WindowProcedure<kWindowBinding>(hwnd, message, wParam, lParam);
}

BannerWindow::Answer BannerWindow::HandleBannerMessage(UINT message, WPARAM wParam, float x, float y) {
    switch (message) {
        case WM_MOUSEACTIVATE:
            // Clicks never activate the window, matching its WS_EX_NOACTIVATE style.
            return MA_NOACTIVATE;
        case WM_TIMER:
            if (wParam == kTimer) {
                ExpireTick();
                // Present follows the tick so a redraw caused by expiry reaches the screen.
                shared.Present();
            }
            return 0;
        case WM_MOUSEMOVE:
        case WM_MOUSELEAVE:
            if (message == WM_MOUSELEAVE) {
                LogMessage(L"Banners: pointer left at tick %llu", shared.system.tickCount());
            } else if (!hovered) {
                LogMessage(L"Banners: pointer over at tick %llu", shared.system.tickCount());
            }
            // Once the pointer is off, whatever ran out while it rested goes on the next tick.
            hovered = message == WM_MOUSEMOVE;
            // FollowPointer reports whether the hovered part changed; only then is the content
            // repainted.
            if (FollowPointer(message, x, y)) {
                RedrawBanners();
                shared.Present();
            }
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            const HitItem* hit = FindHitItem(hits, x, y);
            if (hit) {
                // A right click, or a left click on the close button, dismisses the banner without
                // activating it. Only a left click on the banner body activates its item.
                bool activate = message == WM_LBUTTONUP && hit->id == kHitBanner;
                Remove(hit->index, activate);
                shared.Present();
            }
            return 0;
        }
        default:
            break;
    }
    return std::nullopt;
}
