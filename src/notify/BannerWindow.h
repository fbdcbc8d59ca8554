#pragma once
// The window of the banner stack: new toasts shown briefly at the top right,
// without ever taking the focus, kept while the pointer rests on them, gone by
// a click or by time. Its content is glass behind one sprite with a Direct2D
// drawing surface.

#include <windows.h>

#include <cstdint>
#include <vector>

#include "platform/WindowBase.h"
#include "notify/BannerStack.h"
#include "notify/NotificationContext.h"
#include "notify/NotificationItem.h"
#include "notify/NotificationWindow.h"

class BannerWindow : public NotificationWindow {
public:
    explicit BannerWindow(NotificationContext& shared) : NotificationWindow(shared, 336.0f, 84.0f) {}

    // Adds the items to the stack and shows it with the shared monitor,
    // settings and scale; a failure of the compositor goes to the caller.
    void Show(const std::vector<NotificationItem>& newItems);
    void Hide();
    // Redraws a visible stack with the shared settings and scale.
    void Restyle();
    void Destroy();

    void PaintBanners(ID2D1DeviceContext* context);

    bool hovered = false;
    bool heldLogged = false;  // said once per hover that the pointer keeps due banners
    std::vector<NotificationBanner> stack;

    static constexpr UINT_PTR kTimer = 1;

    static const platform::WindowBinding<NotificationWindow> kWindowBinding;
    // The window class's procedure: kWindowBinding's, under this class's name.
    static LRESULT CALLBACK BannerWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void EnsureBannerWindow();
    void PlaceBanners();
    void RedrawBanners();
    // A message with its point in panel DIP.
    Answer HandleBannerMessage(UINT message, WPARAM wParam, float x, float y);
    void Remove(int index, bool activate);
    void ExpireTick();
};
