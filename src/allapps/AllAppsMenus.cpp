#include "allapps/AllAppsMenus.h"

#include <windowsx.h>

#include "allapps/AllAppsMenuRows.h"
#include "config/DockConfig.h"
#include "platform/Log.h"
#include "apps/Uninstall.h"
#include "config/PathText.h"
#include "render/MacMenuWindow.h"

namespace {

// Keeps menuOpen set while a nested loop or a box runs, so deactivation
// does not hide the panel under it.
class MenuOpenScope {
public:
    explicit MenuOpenScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~MenuOpenScope() { flag_ = false; }
    MenuOpenScope(const MenuOpenScope&) = delete;
    MenuOpenScope& operator=(const MenuOpenScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

int AllAppsMenus::RunMenu(POINT screenPoint, const std::vector<MacMenuItem>& rows) {
    MenuOpenScope scope(menuOpen);
    if (showMenu) return showMenu(screenPoint, rows);
    if (!menu) return 0;
    const Style style = panel.style ? panel.style() : Style();
    DockConfig config;
    config.theme = style.theme;
    config.glassOpacity = style.glassOpacity;
    return menu->ShowModal(screenPoint, rows, config, style.scale);
}

void AllAppsMenus::ShowTileMenu(const InstalledApp& entry, bool unhideMenu, POINT screenPoint,
                                std::unordered_set<std::wstring>& hiddenKeys) {
    if (!Available()) return;
    const bool folder = entry.isFolder && !entry.children.empty();
    const HWND window = panel.window ? panel.window() : nullptr;
    TileMenuInput input;
    input.unhideMenu = unhideMenu;
    input.hiddenKeyCount = hiddenKeys.size();
    input.canUninstall = canUninstall && canUninstall(entry.name, entry.targetPath, entry.launchId);
    input.location = EntryLocation(entry);

    const int id = RunMenu(screenPoint, TileMenuRows(entry, input));
    switch (id) {
        case 0: {
            POINT cursor;
            RECT rect;
            if (window && GetCursorPos(&cursor) && GetWindowRect(window, &rect) && !PtInRect(&rect, cursor)) {
                panel.hide();
            } else {
                panel.refocus();
            }
            break;
        }
        case 2001:
            // Act on the copy, and find a folder again by its name rather
            // than by the slot it was in.
            if (entry.isFolder) {
                panel.openFolder(entry);
            } else if (!panel.startEntry(entry)) {
                panel.refocus();
            }
            break;
        case 2002:
            if (!panel.pinToDock(folder ? entry.children.front() : entry)) break;
            panel.refocus();
            break;
        case 2003: {
            InstalledApp hidden = entry;
            if (folder) hidden.launchId = L"folder:" + entry.nameKey;
            hiddenKeys.insert(NormalizePathKey(hidden.launchId));
            panel.hideApp(hidden);
            panel.hiddenChanged();
            panel.refocus();
            break;
        }
        case 2004: {
            int answer = IDNO;
            {
                MenuOpenScope scope(menuOpen);
                answer = powerOps.messageBox(window, L"确定要卸载「" + entry.name + L"」吗？", L"Vantreel 卸载确认",
                                             MB_ICONQUESTION | MB_YESNO);
            }
            if (answer == IDYES) {
                panel.hide();
                // The refresh waits for the uninstaller it is handed, so it starts
                // after it.
                ProcessHandle uninstaller;
                if (uninstall) uninstall(entry.name, entry.targetPath, &uninstaller);
                panel.refreshCatalog(std::move(uninstaller));
            } else {
                panel.refocus();
            }
            break;
        }
        case 2005:
            if (folder && !panel.startEntry(entry.children.front())) panel.refocus();
            break;
        case 2006:
        case 2007:
            if (id == 2007) {
                hiddenKeys.clear();
                panel.unhideAll();
            } else {
                hiddenKeys.erase(NormalizePathKey(entry.launchId));
                if (entry.isFolder) hiddenKeys.erase(L"folder:" + entry.nameKey);
                panel.unhideApp(entry);
            }
            panel.hiddenChanged();
            panel.refocus();
            break;
        case 2008:
            if (input.location.empty()) break;
            panel.hide();
            if (openFileLocation) openFileLocation(input.location);
            break;
        default:
            break;
    }
}

void AllAppsMenus::ShowPowerMenu(float panelWidth, float panelHeight) {
    const HWND window = panel.window ? panel.window() : nullptr;
    if (!Available() || !window) return;
    const float scale = panel.style ? panel.style().scale : 1.0f;
    POINT anchor = PowerMenuAnchor(panelWidth, panelHeight, scale);
    ClientToScreen(window, &anchor);
    const int id = RunMenu(anchor, PowerMenuRows());
    switch (id) {
        case 0:
            panel.refocus();
            break;
        case 2101:
        case 2102:
            panel.hide();
            // No owner: the panel is gone by now.
            PerformPowerAction(id == 2101 ? PowerAction::Sleep : PowerAction::Lock, nullptr, powerOps);
            break;
        case 2103:
        case 2104: {
            {
                MenuOpenScope scope(menuOpen);
                PerformPowerAction(id == 2103 ? PowerAction::Restart : PowerAction::ShutDown, window, powerOps);
            }
            panel.refocus();
            break;
        }
        default:
            break;
    }
}
