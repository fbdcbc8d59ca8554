/*
 * Owns the center panel and the banner stack, which share this object as their context. Each
 * showing call stores the monitor, a view of the owner's configuration and a scale of at least 1
 * before it calls into a window, so the window reads fresh values. Compositor HResultErrors from
 * showing and restyling are logged here and not passed on. Shutdown is one-way: once it has run,
 * the show calls return at once.
 */
#include "notify/NotificationCenterWindow.h"
#include "platform/ExceptionGuard.h"

#include <algorithm>
#include <exception>

#include "platform/Log.h"

NotificationCenterWindow::~NotificationCenterWindow() { Shutdown(); }

void NotificationCenterWindow::ShowCenter(HMONITOR onMonitor, const DockConfig& configuration, float newScale,
                                          const std::vector<NotificationItem>& list, bool quiet) {
    // After shutdown, a request to open the center is dropped.
    if (shutDown) return;
    try {
        // Banners go first, since banners and an open center never show together.
        HideBanners();
        monitor = onMonitor;
        config = ConfigView(configuration);
        // Scales below 1 are raised: 0.75 becomes 1.0, so sizes never shrink below DIP.
        scale = std::max(newScale, 1.0f);
        panel.Show(list, quiet);
    } catch (const comp::HResultError& error) {
        LogMessage(L"NotificationCenterWindow::ShowCenter winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

void NotificationCenterWindow::HideCenter() { panel.Hide(); }

void NotificationCenterWindow::UpdateItems(const std::vector<NotificationItem>& list, bool quiet) {
    panel.UpdateItems(list, quiet);
}

void NotificationCenterWindow::UpdateConfig(const DockConfig& configuration, float newScale) {
    config = ConfigView(configuration);
    scale = std::max(newScale, 1.0f);
    try {
        panel.Restyle();
        banners.Restyle();
    } catch (const comp::HResultError& error) {
        LogMessage(L"NotificationCenterWindow::UpdateConfig winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

void NotificationCenterWindow::Shutdown() {
    if (shutDown) return;
    shutDown = true;
    // Runs from the destructor too: nothing may escape.
    try {
        // Each Hide has its own guard, so a throwing panel still lets the banners hide, and both
        // Destroy calls still run.
        panel.Hide();
    } catch (...) {
        platform::LogCaughtException(L"NotificationCenterWindow::Shutdown");
    }
    try {
        banners.Hide();
    } catch (...) {
        platform::LogCaughtException(L"NotificationCenterWindow::Shutdown");
    }
    panel.Destroy();
    banners.Destroy();
}

void NotificationCenterWindow::ShowBanners(const std::vector<NotificationItem>& newItems, HMONITOR onMonitor,
                                           const DockConfig& configuration, float newScale) {
    // An empty batch, an open center or a shutdown owner shows nothing and leaves the context as
    // it was.
    if (newItems.empty() || panel.visible || shutDown) return;
    try {
        monitor = onMonitor;
        config = ConfigView(configuration);
        scale = std::max(newScale, 1.0f);
        banners.Show(newItems);
    } catch (const comp::HResultError& error) {
        LogMessage(L"NotificationCenterWindow::ShowBanners winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

void NotificationCenterWindow::HideBanners() { banners.Hide(); }
