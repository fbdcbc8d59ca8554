// The tile menu (right click on a tile) and the power menu (the power button).
#include <windowsx.h>

#include "allapps/AllAppsMenuRows.h"
#include "allapps/AllAppsWindow.h"
#include "platform/Log.h"
#include "apps/Uninstall.h"
#include "config/PathText.h"
#include "render/MacMenuWindow.h"

namespace {

// Keeps menuOpen set while a nested loop or a box runs, so deactivation
// does not hide the panel under it.
class MenuOpenScope {
public:
    // Sets the flag for the scope's lifetime and clears it on every way out, including returns
    // from inside the menu call.
    explicit MenuOpenScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~MenuOpenScope() { flag_ = false; }
    MenuOpenScope(const MenuOpenScope&) = delete;
    MenuOpenScope& operator=(const MenuOpenScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

// A set showMenu hook takes precedence; otherwise the menu window runs with the panel's theme,
// glass opacity and scale. Returns 0, the same as a dismissed menu, when neither is present.
int AllAppsWindow::RunMenu(POINT screenPoint, const std::vector<MacMenuItem>& rows) {
    MenuOpenScope scope(menuOpen);
    if (showMenu) return showMenu(screenPoint, rows);
    if (!menu) return 0;
    DockConfig config;
    config.theme = theme;
    config.glassOpacity = glassOpacity;
    return menu->ShowModal(screenPoint, rows, config, scale);
}

void AllAppsWindow::RefocusIfVisible() {
    if (visible && Window() && IsWindow(Window())) ActivateForeground();
}

void AllAppsWindow::ActivateCopiedEntry(const InstalledApp& entry) {
    // The list may have been replaced while the menu ran: act on the copy, and
    // find a folder again by its name rather than by the slot it was in.
    if (entry.isFolder) {
        for (size_t i = 0; i < visibleEntries.size(); ++i) {
            if (visibleEntries[i]->isFolder && visibleEntries[i]->nameKey == entry.nameKey) {
                // The page and slot are derived from the folder's index, so ActivateEntry works
                // out the same index again: i / kSlotsPerPage is the page and i % kSlotsPerPage is
                // the slot.
                page = static_cast<int32_t>(i / kSlotsPerPage);
                ActivateEntry(static_cast<int>(i % kSlotsPerPage));
                return;
            }
        }
        return;
    }
    // If nothing starts, the panel takes the foreground back.
    if (!StartEntry(entry)) RefocusIfVisible();
}

void AllAppsWindow::ShowTileMenu(int slot, POINT screenPoint) {
    if (slot < 0 || (!menu && !showMenu)) return;
    const size_t index = static_cast<size_t>(page) * kSlotsPerPage + static_cast<size_t>(slot);
    if (index >= visibleEntries.size()) return;
    InstalledApp entry = *visibleEntries[index];
    // Only a folder with children counts here; pinning and opening then act on its first child.
    const bool folder = entry.isFolder && !entry.children.empty();
    TileMenuInput input;
    input.unhideMenu = hiddenView && (!openFolder || IsEntryHidden(entry));
    input.hiddenKeyCount = hiddenKeys.size();
    input.canUninstall = canUninstall && canUninstall(entry.name, entry.targetPath, entry.launchId);
    input.location = EntryLocation(entry);

    const int id = RunMenu(screenPoint, TileMenuRows(entry, input));
    switch (id) {
        case 0: {
            POINT cursor;
            RECT rect;
            // A dismissed menu hides the panel when the cursor is outside the window, and
            // otherwise gives the panel back the foreground.
            if (Window() && GetCursorPos(&cursor) && GetWindowRect(Window(), &rect) && !PtInRect(&rect, cursor)) {
                Hide();
            } else {
                RefocusIfVisible();
            }
            break;
        }
        case 2001:
            ActivateCopiedEntry(entry);
            break;
        case 2002:
            if (!callbacks.onPinToDock) break;
            callbacks.onPinToDock(folder ? entry.children.front() : entry);
            RefocusIfVisible();
            break;
        case 2003: {
            InstalledApp hidden = entry;
            // A folder is hidden under "folder:" plus its name key, the same key that unhiding
            // erases.
            if (folder) hidden.launchId = L"folder:" + entry.nameKey;
            hiddenKeys.insert(NormalizePathKey(hidden.launchId));
            if (callbacks.onHideApp) callbacks.onHideApp(hidden);
            hoveredSlot = -1;
            RefreshAll();
            RefocusIfVisible();
            break;
        }
        case 2004: {
            int answer = IDNO;
            {
                // Scoped around the box alone, so deactivation does not hide the panel while the
                // question is shown.
                MenuOpenScope scope(menuOpen);
                answer = powerOps.messageBox(Window(), L"确定要卸载「" + entry.name + L"」吗？", L"Vantreel 卸载确认",
                                             MB_ICONQUESTION | MB_YESNO);
            }
            if (answer == IDYES) {
                Hide();
                // The refresh waits for the uninstaller it is handed, so it starts
                // after it.
                ProcessHandle uninstaller;
                if (uninstall) uninstall(entry.name, entry.targetPath, &uninstaller);
                // The refresh is handed the uninstaller's handle, which stays empty when no
                // uninstall hook is set.
                StartCatalogRefresh(std::move(uninstaller));
            } else {
                RefocusIfVisible();
            }
            break;
        }
        case 2005:
            if (folder && !StartEntry(entry.children.front())) RefocusIfVisible();
            break;
        case 2006:
        case 2007:
            // Both rows share the same refresh, refocus and hover reset.
            if (id == 2007) {
                hiddenKeys.clear();
                if (callbacks.onUnhideAll) callbacks.onUnhideAll();
            } else {
                hiddenKeys.erase(NormalizePathKey(entry.launchId));
                if (entry.isFolder) hiddenKeys.erase(L"folder:" + entry.nameKey);
                if (callbacks.onUnhideApp) callbacks.onUnhideApp(entry);
            }
            hoveredSlot = -1;
            RefreshAll();
            RefocusIfVisible();
            break;
        case 2008:
            // An entry with no location does nothing, and the panel stays shown.
            if (input.location.empty()) break;
            Hide();
            if (openFileLocation) openFileLocation(input.location);
            break;
        default:
            break;
    }
}

void AllAppsWindow::ShowPowerMenu() {
    if ((!menu && !showMenu) || !Window()) return;
    // The anchor is computed in client coordinates and then moved to screen coordinates for the
    // menu.
    POINT anchor = PowerMenuAnchor(panelWidth, panelHeight, scale);
    ClientToScreen(Window(), &anchor);
    const int id = RunMenu(anchor, PowerMenuRows());
    switch (id) {
        case 0:
            RefocusIfVisible();
            break;
        case 2101:
        case 2102:
            Hide();
            // No owner: the panel is gone by now.
            PerformPowerAction(id == 2101 ? PowerAction::Sleep : PowerAction::Lock, nullptr, powerOps);
            break;
        case 2103:
        case 2104: {
            {
                MenuOpenScope scope(menuOpen);
                // These actions get the panel as owner and run inside the scope, so the panel is
                // not hidden under them; it takes the foreground back afterwards.
                PerformPowerAction(id == 2103 ? PowerAction::Restart : PowerAction::ShutDown, Window(), powerOps);
            }
            RefocusIfVisible();
            break;
        }
        default:
            break;
    }
}
