/*
 * Holds the window plumbing shared by the notification panels. EnsureWindow makes or remakes the
 * popup and builds its glass tree. ShowAt tints and places the glass, then shows the window
 * through the shared context. RedrawContent resizes the content surface and runs a painter, and
 * FollowPointer tracks hover against the `hits` list. Each redraw empties `hits` first, so hover
 * is only tested against what the current paint adds. Scale, host, device and config all come from
 * the NotificationContext the panels share.
 */
#include "notify/NotificationWindow.h"

#include <algorithm>

#include "platform/Log.h"

void NotificationWindow::EnsureWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title,
                                      DWORD extendedStyle, int width, int height, GlassStyle glassStyle) {
    // A handle that no longer names a window counts as none: Destroy drops the stale state before
    // a new window is created.
    if (!Window() || !IsWindow(Window())) {
        Destroy();
        HINSTANCE module = shared.Module();
        platform::RegisterWindowClass(module, className, procedure);
        // Our compositor presents with UpdateLayeredWindow, which needs the
        // window's own redirection surface: no WS_EX_NOREDIRECTIONBITMAP here.
        CreateWindowExW(extendedStyle | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className, title, WS_POPUP, 0, 0, width,
                        height, nullptr, nullptr, module, this);
    }
    if (Window() && shared.host) {
        // BuildTree runs only while Target() is empty, so repeated calls never rebuild an existing
        // tree; when the host is missing, nothing is built and a later call catches up.
        if (!Target()) BuildTree(*shared.host, 9.0f, glassStyle);
    }
}

void NotificationWindow::TintGlass() {
    Glass().UpdateTint(shared.config->theme, shared.config->glassOpacity, shared.scale);
}

void NotificationWindow::ShowAt(const PanelPlacement& place, UINT flags) {
    // Tinting comes first, so the frame that ShowPresented presents already has the current theme
    // and opacity.
    TintGlass();
    Glass().SetBounds(static_cast<float>(place.glassLeft), static_cast<float>(place.glassTop),
                      static_cast<float>(place.glassWidth), static_cast<float>(place.glassHeight), place.cornerRadius);
    shared.ShowPresented(Window(), place.window, flags);
}

void NotificationWindow::RedrawContent(const wchar_t* caller, const std::function<void(CompositionHost& host)>& paint) {
    CompositionHost* host = shared.host;
    if (!host || !shared.device || !Content().sprite) return;
    try {
        hits.clear();
        const float scale = shared.scale;
        // Converts DIP to pixels, e.g. a 360 DIP panel at scale 1.5 gives 540 pixels; the floor of
        // 32 still gives a zero or tiny panel a surface.
        int w = std::max(RoundPixels(scale * panelWidth), 32);
        int h = std::max(RoundPixels(scale * panelHeight), 32);
        // On failure the painter never runs and `hits` stays empty, so nothing can be hovered
        // until a later redraw succeeds.
        if (Content().Fit(*host, w, h) == SurfaceFit::Failed) return;
        paint(*host);
        // The offset is in pixels, the DIP margin times scale on both axes, leaving the shadow
        // room on the left and top.
        Content().sprite.Offset({kNotificationMarginDip * scale, kNotificationMarginDip * scale, 0.0f});
        Content().sprite.Size({static_cast<float>(w), static_cast<float>(h)});
    } catch (const comp::HResultError& error) {
        // The error ends the redraw; `hits` then holds only what paint added before the throw.
        LogMessage(L"%s winrt error: 0x%08X", caller, static_cast<unsigned>(error.code()));
    }
}

bool NotificationWindow::FollowPointer(UINT message, float x, float y) {
    // TrackMouseEvent asks for one WM_MOUSELEAVE. The flag stays set until that arrives, so the
    // request is not repeated on every move; a failed request leaves it false and the next move
    // retries.
    if (message == WM_MOUSEMOVE && !mouseTracking) {
        TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, Window(), 0};
        mouseTracking = TrackMouseEvent(&track) != FALSE;
    }
    if (message == WM_MOUSELEAVE) mouseTracking = false;
    // Any message but a move counts as being over nothing, which gives id 0 and index -1.
    const HitItem* hit = message == WM_MOUSEMOVE ? FindHitItem(hits, x, y) : nullptr;
    const int32_t id = hit ? hit->id : 0;
    const int32_t index = hit ? hit->index : -1;
    // Moving within the same item changes nothing, so no redraw follows each pixel of movement.
    if (id == hoverId && index == hoverIndex) return false;
    hoverId = id;
    hoverIndex = index;
    return true;
}
