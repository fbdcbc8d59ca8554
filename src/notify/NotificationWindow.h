#pragma once
// The part the notification center and the banner window are built on: a
// glass window at the top right of the shared monitor whose content is one
// surface the panel's size, inside the margin its shadow falls in, and which
// follows the pointer over the hit items its last paint recorded. What tells
// the two apart (what they list, how they open, close and answer) stays in
// their own classes. Everything runs on the UI thread.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "notify/NotificationContext.h"
#include "notify/NotificationPlacement.h"
#include "platform/WindowBase.h"
#include "render/CompositionHost.h"
#include "render/GlassWindow.h"
#include "render/HitItem.h"

struct NotificationWindow : GlassWindow {
    NotificationWindow(NotificationContext& shared, float panelWidth, float panelHeight)
        : shared(shared), panelWidth(panelWidth), panelHeight(panelHeight) {}
    NotificationWindow(const NotificationWindow&) = delete;
    NotificationWindow& operator=(const NotificationWindow&) = delete;

    NotificationContext& shared;

    bool visible = false;
    bool mouseTracking = false;
    // The glass's size in DIP, the shadow margin not included.
    float panelWidth;
    float panelHeight;
    // The hit item under the pointer: id 0 and index -1 over none.
    int32_t hoverId = 0;
    int32_t hoverIndex = -1;
    // What the last paint made clickable, in panel DIP.
    std::vector<HitItem> hits;

    // A handler's answer to a message; one it leaves (nullopt) goes to the
    // default window procedure.
    using Answer = std::optional<LRESULT>;

    // The binding of one class of these windows: the window procedure keeps
    // the object as a NotificationWindow (what EnsureWindow creates the
    // window with) and hands each message with its point in panel DIP to
    // `handler`, which the log names `handlerName` ("Class::Method").
    template <typename Panel, Answer (Panel::*handler)(UINT, WPARAM, float, float)>
    static constexpr platform::WindowBinding<NotificationWindow> Binding(const wchar_t* handlerName) {
        return {handlerName, kWindowHandle, &Dispatch<Panel, handler>};
    }

protected:
    // Makes the window once, and again after it was destroyed: a topmost
    // tool window (extendedStyle adds to those) of the class, which it
    // registers, made width x height pixels until its first placement. The
    // glass tree comes as soon as the shared host is there.
    void EnsureWindow(const wchar_t* className, WNDPROC procedure, const wchar_t* title, DWORD extendedStyle, int width,
                      int height, GlassStyle glassStyle);
    // The glass takes the shared theme, opacity and scale; the painters take
    // their colours from it.
    void TintGlass();
    // Tints the glass, puts it at its place inside the window and shows the
    // window there (flags as SetWindowPos takes them) with its new frame.
    void ShowAt(const PanelPlacement& place, UINT flags);
    // Empties the hits, fits the content surface to the panel at the shared
    // scale and lets paint fill it, then puts the sprite inside the shadow
    // margin. Does nothing before the host, the device and the sprite are
    // there, or when no surface can be made. A compositor failure is logged
    // as the caller's, "Class::Method" in `caller`.
    void RedrawContent(const wchar_t* caller, const std::function<void(CompositionHost& host)>& paint);
    // At WM_MOUSEMOVE: a leave notice asked for once per entry, and the hit
    // item under (x, y) followed; at WM_MOUSELEAVE: notice and hover dropped.
    // True when that changed what is hovered, so the window redraws.
    bool FollowPointer(UINT message, float x, float y);

private:
    template <typename Panel, Answer (Panel::*handler)(UINT, WPARAM, float, float)>
    static LRESULT Dispatch(NotificationWindow& self, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        const auto [x, y] = self.shared.PanelPoint(lParam);
        if (const Answer answer = (static_cast<Panel&>(self).*handler)(message, wParam, x, y)) return *answer;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
};
