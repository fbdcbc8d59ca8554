// The bar's status refresh: the one-second tick on the UI thread and the
// adoption of what the status worker collected.
#include "config/PathText.h"
#include "topbar/TopBarWindow.h"

// The bar's status is refreshed in two layers. StatusTick runs each second on the UI thread: it
// adopts any finished worker result, makes a cheap non-full collection, and starts a full
// collection on the worker every third tick. It also compares tray snapshots and takes the feed's
// waiting read. ConsumeAsyncStatus adopts the worker's snapshot but keeps the tick's clock text.
// Both paths compare against the stored `status`: they call Layout only when
// IsLayoutRelevantChange reports a new item list or width, and otherwise only Redraw.
bool TrayIconListsDiffer(const std::vector<TrayIconInfo>& a, const std::vector<TrayIconInfo>& b) {
    // Positions are compared one by one, so the same icons in another order also count as
    // different.
    if (a.size() != b.size()) return true;
    for (size_t i = 0; i < a.size(); ++i) {
        // The executable path and callback message are left out on purpose:
        // they follow from the fields compared and would only add repaints.
        if (a[i].key != b[i].key || a[i].displayName != b[i].displayName || a[i].pid != b[i].pid ||
            a[i].onBar != b[i].onBar || a[i].ownerWindow != b[i].ownerWindow || a[i].uID != b[i].uID) {
            return true;
        }
    }
    return false;
}

bool BluetoothItemShown(const vantreel::SystemStatusSnapshot& status) {
    return status.bluetoothPresent || status.bluetoothStale;
}

bool BluetoothGlyphLit(const vantreel::SystemStatusSnapshot& status) {
    return status.bluetoothOn && !status.bluetoothStale;
}

bool IsLayoutRelevantChange(const vantreel::SystemStatusSnapshot& fresh, const vantreel::SystemStatusSnapshot& old) {
    // Only the clock text's length matters here: going from a four-character to a five-character
    // text relays out, while a minute change of the same length only repaints.
    return fresh.clockText.size() != old.clockText.size() || fresh.hasBattery != old.hasBattery ||
           BluetoothItemShown(fresh) != BluetoothItemShown(old) || fresh.inputIndicator != old.inputIndicator;
}

void TopBarWindow::StatusTick() {
    ++statusTickCount;
    // Taking the worker's result first means this tick compares its quick read against the newest
    // full status.
    ConsumeAsyncStatus();
    bool relayout = false;
    bool redraw = false;
    vantreel::SystemStatusSnapshot fresh = system.collectStatus(false, &status, foreground.hwnd);
    if (!(fresh == status)) {
        // Decided before the move, while `status` still holds the old values.
        relayout = IsLayoutRelevantChange(fresh, status);
        status = std::move(fresh);
        redraw = true;
    }
    // Ticks 3, 6, 9 and so on ask for a full read; Start drops the request while the previous
    // worker still runs.
    if (statusTickCount % 3 == 0) RefreshStatusAsync();

    std::vector<TrayIconInfo> snap = system.trayIcons();
    if (TrayIconListsDiffer(snap, trayIcons)) {
        trayIcons = std::move(snap);
        // A changed list also changes the filtered shown list, so the layout is always redone.
        RebuildTrayItems();
        relayout = redraw = true;
    }

    // A read whose message was lost is taken here, a tick later.
    feed.Take(monitor, scale, hiddenForFullscreen);
    feed.RequestPoll(false, system.startWorker, Window(), WM_TOPBAR_NOTIFICATIONS_READY);
    if (relayout) Layout();
    if (redraw) Redraw();
    // Hands over the indicator this tick just read, so it is not read a second time while the same
    // window stays in front.
    RefreshActiveApp(&status.inputIndicator);
    // Only a tick that painted nothing spends its spare time painting the coming minutes' clocks.
    if (!redraw) PaintClockAhead();
}

void TopBarWindow::RefreshStatusAsync() {
    statusWorker.Start(system.startWorker, system.collectStatus, Window(), WM_TOPBAR_STATUS_READY, foreground.hwnd,
                       status);
}

void TopBarWindow::ConsumeAsyncStatus() {
    const std::shared_ptr<vantreel::SystemStatusSnapshot> taken = statusWorker.Take();
    if (!taken) return;
    vantreel::SystemStatusSnapshot fresh = *taken;
    fresh.clockText = status.clockText;  // the tick owns the clock
    // With the clock copied over, a worker result that differs only in its clock is ignored here.
    if (fresh == status) return;
    const bool relayout = IsLayoutRelevantChange(fresh, status);
    status = std::move(fresh);
    if (relayout) Layout();
    Redraw();
}

void TopBarWindow::RefreshActiveApp(const std::wstring* readForLast) {
    if (!showTopBar || !Window()) return;
    vantreel::ForegroundAppInfo info = system.foregroundApp(&foreground);
    // The given indicator is reused only for the window it was read for; a new foreground window
    // gets a fresh read.
    std::wstring indicator =
        readForLast && info.hwnd == foreground.hwnd ? *readForLast : system.inputIndicator(info.hwnd);
    if (info.hwnd == foreground.hwnd && info.displayName == foreground.displayName &&
        info.topmost == foreground.topmost && info.zoomed == foreground.zoomed && indicator == status.inputIndicator) {
        return;
    }
    // A change of window handle, topmost or zoomed state alone is stored in `foreground` without
    // any layout or repaint.
    const bool changed = info.displayName != foreground.displayName || indicator != status.inputIndicator;
    foreground = std::move(info);
    status.inputIndicator = std::move(indicator);
    if (changed) {
        Layout();
        Redraw();
    }
}

void TopBarWindow::RebuildTrayItems() {
    shownTrayIcons.clear();
    for (const auto& icon : trayIcons) {
        // Normalized the same way ToggleHiddenTrayKey normalizes the keys it adds, so both sides
        // compare in one form.
        const std::wstring k = NormalizePathKey(icon.key);
        bool hidden = false;
        for (const auto& key : config->hiddenTrayApps) {
            if (key == k) {
                hidden = true;
                break;
            }
        }
        // Icons that stay keep the order of the tray snapshot.
        if (!hidden) shownTrayIcons.push_back(icon);
    }
}
