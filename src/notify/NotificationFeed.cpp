/*
 * Joins the notification store to the center window. Initialize gives the center its instance,
 * device and host, and routes the panel's dismiss, clear-all and do-not-disturb callbacks back
 * into the feed. Those handlers update the store, tell the owner, push the refreshed list into the
 * center and signal Changed. Take consumes a finished poll: an open center marks everything read
 * and takes the list. Otherwise new items go to banners unless do-not-disturb or full screen holds
 * them back. config is dereferenced without a check, so it must point at the owner's configuration
 * first.
 */
#include "notify/NotificationFeed.h"

#include <utility>
#include <vector>

#include "platform/Log.h"

void NotificationFeed::Initialize(HINSTANCE instance, GraphicsDevice& device, CompositionHost& host,
                                  Callbacks callbackSet) {
    callbacks = std::move(callbackSet);
    center.instance = instance;
    center.device = &device;
    center.host = &host;
    NotificationCenterWindow::Callbacks centerCallbacks;
    // The lambdas capture this, so the feed must outlive any call the center makes through them.
    centerCallbacks.onDismiss = [this](int64_t id) { Dismiss(id); };
    centerCallbacks.onClearAll = [this] { ClearAll(); };
    centerCallbacks.onSetDoNotDisturb = [this](bool on) { SetDoNotDisturb(on); };
    centerCallbacks.onHidden = [this] {
        if (callbacks.onCenterHidden) callbacks.onCenterHidden();
    };
    center.callbacks = std::move(centerCallbacks);
}

void NotificationFeed::RequestPoll(bool force, const NotificationStore::WorkerStarter& start, HWND announceTo,
                                   UINT readyMessage) {
    store.RequestPoll(force, start, [announceTo, readyMessage] {
        // With a null window, the finished poll is not announced.
        if (announceTo) PostMessageW(announceTo, readyMessage, 0, 0);
    });
    // The store corrects a watermark that the clock fell behind; the saved one
    // follows, or the next configuration applied would bring it back.
    if (store.clearedWatermark != config->clearedNotifWatermark) {
        if (callbacks.onCleared) callbacks.onCleared(store.clearedWatermark);
    }
}

void NotificationFeed::Take(HMONITOR monitor, float scale, bool fullscreen) {
    std::vector<NotificationItem> newItems;
    // A poll that has not finished returns without signalling Changed.
    if (!store.TakePolled(newItems)) return;
    if (center.CenterVisible()) {
        // Items in an open center count as read, since they are on screen.
        store.MarkAllRead();
        center.UpdateItems(store.items, config->doNotDisturb);
    } else if (!newItems.empty() && !config->doNotDisturb && !fullscreen) {
        center.ShowBanners(newItems, monitor, *config, scale);
    } else if (!newItems.empty()) {
        LogMessage(L"Banners: %llu new toasts kept back (%s)", static_cast<unsigned long long>(newItems.size()),
                   config->doNotDisturb ? L"do not disturb" : L"full screen");
    }
    Changed();  // the unread dot may change
}

void NotificationFeed::Dismiss(int64_t id) {
    store.Dismiss(id);
    center.UpdateItems(store.items, config->doNotDisturb);
    Changed();
}

void NotificationFeed::ClearAll() {
    // The store's new watermark goes to the owner, so the saved configuration follows it.
    const uint64_t watermark = store.ClearAll();
    if (callbacks.onCleared) callbacks.onCleared(watermark);
    center.UpdateItems(store.items, config->doNotDisturb);
    Changed();
}

void NotificationFeed::SetDoNotDisturb(bool on) {
    if (callbacks.onDoNotDisturbChanged) callbacks.onDoNotDisturbChanged(on);
    // Turning do-not-disturb on hides the banners; turning it off leaves them as they are.
    if (on) center.HideBanners();
    // The list is sent with config->doNotDisturb, the value the owner's configuration holds now,
    // not with on.
    center.UpdateItems(store.items, config->doNotDisturb);
    Changed();
}

void NotificationFeed::FollowConfig() { store.SetClearedWatermark(config->clearedNotifWatermark); }

void NotificationFeed::Changed() {
    if (callbacks.onChanged) callbacks.onChanged();
}
