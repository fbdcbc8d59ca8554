// The bar's menus and what their commands do. Every menu runs a nested message
// loop, so the bar's ticks, status messages and app-bar notifications go on
// meanwhile: commands act on copies taken before the loop, and a bar shut down
// inside the loop carries out nothing when the menu returns.
#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "config/PathText.h"
#include "render/MacMenuWindow.h"
#include "topbar/LeftMenuCommands.h"
#include "topbar/TopBarMenus.h"
#include "topbar/TopBarWindow.h"

namespace {

// A null handle is rejected before the system is asked. Otherwise IsWindow decides, so a handle
// whose window has since been destroyed is rejected as well.
bool IsLiveWindow(HWND window) { return window && IsWindow(window); }

}  // namespace

// The showMenu hook, when set, takes the place of the menu window. With neither a hook nor a menu
// the result is 0, which every caller here treats as nothing chosen.
int TopBarWindow::RunMenu(POINT anchor, const std::vector<MacMenuItem>& rows) {
    if (showMenu) return showMenu(anchor, rows);
    return menu ? menu->ShowModal(anchor, rows, *config, scale) : 0;
}

void TopBarWindow::OpenLeftMenu(const TopBarItem& item) {
    popover.Hide();
    if (!menu) return;
    // The menu's rows and the command both work from this copy. They therefore agree on which
    // window they mean even if the foreground changes while the menu is up.
    const vantreel::ForegroundAppInfo front = foreground;
    const bool hasWindow = IsLiveWindow(front.hwnd);
    std::vector<MacMenuItem> rows;
    switch (item.id) {
        case kTopBarLogo:
            rows = BarLogoMenuRows();
            break;
        case kTopBarAppName:
            // Each flag comes from the copied window's state. An empty exePath gives false for the
            // last flag.
            rows = BarApplicationMenuRows({hasWindow, front.zoomed, front.topmost, !front.exePath.empty()});
            break;
        case kTopBarWindowMenu:
            rows = BarWindowMenuRows(hasWindow);
            break;
        default:
            // Any item id not matched above gets the Go menu's rows.
            rows = BarGoMenuRows();
            break;
    }
    // The item is marked active and redrawn before the loop starts. PieceFor and PaintPiece
    // highlight the active item, so it stays lit while its menu is open.
    activeItemId = item.id;
    Redraw();
    const int chosen = RunMenu(BarAnchorAt(monitorRect, item.left, scale), rows);
    if (shutDown) return;
    // The active mark is cleared only after the loop returns, so the highlight lasts exactly as
    // long as the menu.
    activeItemId = 0;
    // A chosen value of 0 means the menu was dismissed. Any other value is handed, with the copied
    // foreground info, to a LeftMenuCommands built for this one command.
    if (chosen != 0) LeftMenuCommands{actions, monitor, callbacks.onOpenSettings, callbacks.onQuit}.Run(chosen, front);
    // The bar is laid out and repainted whether or not a command ran. The popup-closed callback
    // comes last, after the repaint.
    Layout();
    Redraw();
    if (callbacks.onPopupClosed) callbacks.onPopupClosed();
}

void TopBarWindow::ToggleTrayCollapsed() {
    // The collapsed flag feeds TopBarLayoutInput, so a full layout is needed here and not just a
    // repaint.
    trayCollapsed = !trayCollapsed;
    if (callbacks.onTrayCollapsedChanged) callbacks.onTrayCollapsedChanged(trayCollapsed);
    Layout();
    Redraw();
}

void TopBarWindow::ShowInputMenu(POINT anchor) {
    // The target is taken before the menu opens. Both the profile list and every command below use
    // that same window.
    HWND target = foreground.hwnd;
    const std::vector<vantreel::InputProfile> profiles = actions.enumerateInputProfiles(target);
    std::vector<BarInputProfileRow> listed;
    // The rows get only each profile's name and active flag. The full profiles are kept so that a
    // chosen index can be mapped back to its profile.
    for (const auto& profile : profiles) listed.push_back({profile.name, profile.active});
    const int chosen = RunMenu(anchor, BarInputMenuRows(listed));
    if (shutDown || chosen == 0) return;
    bool refreshIndicator = false;
    // These three commands bring the target forward first, before their action is sent.
    if (chosen == kBarToggleInputMode || chosen == kBarNextInputMethod || chosen == kBarEmojiPanel) {
        actions.bringToFront(target);
    }
    if (chosen == kBarToggleInputMode) {
        actions.toggleInputMode(target);
        refreshIndicator = true;
    } else if (chosen == kBarNextInputMethod) {
        actions.sendWinKeyChord(VK_SPACE);
        refreshIndicator = true;
    } else if (chosen == kBarEmojiPanel) {
        actions.sendWinKeyChord(VK_OEM_PERIOD);
    } else if (chosen == kBarLanguageSettings) {
        actions.shellOpen(L"ms-settings:regionlanguage", L"");
    } else if (chosen == kBarTypingSettings) {
        actions.shellOpen(L"ms-settings:typing", L"");
    } else if (chosen >= kBarInputProfileBase) {
        const size_t index = static_cast<size_t>(chosen - kBarInputProfileBase);
        if (index >= profiles.size() || index >= kBarMaxInputProfiles) return;
        actions.activateInputProfile(profiles[index], target);
        refreshIndicator = true;
    }
    // Only the commands that can change the input mode re-read the indicator. The emoji panel and
    // the settings pages leave it as it was.
    if (refreshIndicator) {
        // status.inputIndicator is what the input-method item draws, so the bar is repainted with
        // it at once.
        status.inputIndicator = system.inputIndicator(target);
        Redraw();
    }
}

void TopBarWindow::ShowNotificationMenu(POINT anchor) {
    // The rows reflect three things: whether the center is visible, the do-not-disturb flag, and
    // whether the feed holds any items.
    const int chosen = RunMenu(
        anchor, BarNotificationMenuRows(feed.center.CenterVisible(), config->doNotDisturb, !feed.store.items.empty()));
    if (shutDown) return;
    switch (chosen) {
        case kBarToggleCenter:
            // Visibility is read again after the loop rather than taken from when the rows were
            // built, so the toggle acts on the center's present state.
            if (feed.center.CenterVisible()) {
                feed.center.HideCenter();
            } else {
                ShowNotificationCenter();
            }
            return;
        case kBarToggleDoNotDisturb:
            // The flag flipped here is the config value as it stands after the menu closed.
            feed.SetDoNotDisturb(!config->doNotDisturb);
            return;
        case kBarClearNotifications:
            feed.ClearAll();
            return;
        case kBarNotificationSettings:
            actions.shellOpen(L"ms-settings:notifications", L"");
            return;
        case kBarQuietHoursSettings:
            actions.shellOpen(L"ms-settings:quiethours", L"");
            return;
        case kBarNativeNotifications:
            actions.sendWinKeyChord('N');
            return;
        default:
            return;
    }
}

void TopBarWindow::ShowTrayToggleMenu(POINT anchor) {
    size_t hiddenNow = 0;
    // Hidden icons are counted and logged only when the preference list has keys. Otherwise
    // hiddenNow stays 0.
    const bool anyHidden = !config->hiddenTrayApps.empty();
    if (anyHidden) {
        hiddenNow = actions.countHiddenTrayIcons(trayIcons, config->hiddenTrayApps);
        LogMessage(L"Tray menu: %llu icons hidden now, %llu keys in preference list",
                   static_cast<unsigned long long>(hiddenNow),
                   static_cast<unsigned long long>(config->hiddenTrayApps.size()));
    }
    const int chosen = RunMenu(anchor, BarTrayToggleMenuRows(trayCollapsed, anyHidden, hiddenNow));
    if (shutDown) return;
    switch (chosen) {
        case kBarTrayToggleCollapse:
            ToggleTrayCollapsed();
            return;
        case kBarTrayManage:
            popover.Show(PopoverKind::TrayApps, monitor, anchor, *config, scale);
            return;
        case kBarTrayRestoreHidden:
            // An empty list clears every hidden key. The tray items are then rebuilt from the
            // unfiltered icons.
            if (callbacks.onHiddenTrayAppsChanged) callbacks.onHiddenTrayAppsChanged({});
            RebuildTrayItems();
            Layout();
            Redraw();
            return;
        default:
            return;
    }
}

void TopBarWindow::ShowTrayIconMenu(POINT anchor, size_t index) {
    // The caller must pass an index inside shownTrayIcons. The icon is copied so the command below
    // still has it after the loop.
    const TrayIconInfo icon = shownTrayIcons[index];
    const int chosen = RunMenu(anchor, BarTrayIconMenuRows(icon.displayName));
    if (shutDown) return;
    switch (chosen) {
        case kBarTrayOpen:
            actions.activateTrayIcon(icon);
            return;
        case kBarTrayLocation:
            actions.openFileLocation(icon.exePath);
            return;
        case kBarTrayHide: {
            // The key is normalized so it compares equal to the keys stored in the list. A key
            // already present is not added again and fires no callback, but the items are rebuilt
            // either way.
            const std::wstring key = NormalizePathKey(icon.key);
            std::vector<std::wstring> hidden = config->hiddenTrayApps;
            if (std::find(hidden.begin(), hidden.end(), key) == hidden.end()) {
                hidden.push_back(key);
                if (callbacks.onHiddenTrayAppsChanged) callbacks.onHiddenTrayAppsChanged(hidden);
            }
            RebuildTrayItems();
            Layout();
            Redraw();
            return;
        }
        case kBarTrayClose: {
            const std::wstring key = NormalizePathKey(icon.key);
            actions.forgetTrayIcon(key);
            actions.closeTrayApp(icon);
            // Every entry whose normalized key matches is removed, so all duplicates of the closed
            // app leave the list at once.
            std::erase_if(trayIcons, [&](const TrayIconInfo& entry) { return NormalizePathKey(entry.key) == key; });
            RebuildTrayItems();
            Layout();
            Redraw();
            return;
        }
        default:
            return;
    }
}
