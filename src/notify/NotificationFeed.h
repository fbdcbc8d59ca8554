#pragma once
// The notification feed the top bar carries: the store read from the system's
// database on a worker, the polls that keep it current, and the hand-off of
// what a poll brought to the open center or, when it is closed, to the
// banners. The bar owns one, shows its unread count and opens its center;
// everything runs on the UI thread but the store's read.

#include <windows.h>

#include <cstdint>
#include <functional>

#include "config/ConfigView.h"
#include "notify/NotificationCenterWindow.h"
#include "notify/NotificationStore.h"

class GraphicsDevice;
class CompositionHost;

class NotificationFeed {
public:
    struct Callbacks {
        // What the owner shows of the feed (the unread dot) may have changed.
        std::function<void()> onChanged;
        // The clear-all watermark to save (FILETIME): after a clear-all, and
        // when the store corrected one that the clock fell behind.
        std::function<void(uint64_t)> onCleared;
        std::function<void(bool)> onDoNotDisturbChanged;
        std::function<void()> onCenterHidden;
    };

    // Wires the center; no window.
    void Initialize(HINSTANCE instance, GraphicsDevice& device, CompositionHost& host, Callbacks callbacks);
    // Reads the database on a worker made by `start`; `readyMessage` is posted
    // to `announceTo` once Take has the result.
    void RequestPoll(bool force, const NotificationStore::WorkerStarter& start, HWND announceTo, UINT readyMessage);
    // Adopts a finished read: into the open center, else as banners on the
    // monitor, which do-not-disturb or a full-screen window keep back.
    void Take(HMONITOR monitor, float scale, bool fullscreen);
    void Dismiss(int64_t id);
    void ClearAll();
    void SetDoNotDisturb(bool on);
    // The configuration's saved clear-all mark, which the store follows.
    void FollowConfig();

    ConfigView config;  // the owner's live settings, never a copy
    Callbacks callbacks;
    NotificationStore store;
    NotificationCenterWindow center;

private:
    void Changed();
};
