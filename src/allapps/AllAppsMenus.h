#pragma once
// The launcher's menus: the tile menu (right click on a tile) and the power
// menu (the power button), with the services their rows call. A chosen row
// acts on the panel only through the Panel callbacks.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "apps/InstalledApp.h"
#include "apps/Launch.h"
#include "apps/Uninstall.h"
#include "render/MacMenuItem.h"
#include "system/PowerActions.h"

class MacMenuWindow;

class AllAppsMenus {
public:
    // How the panel looks, for the menu's own glass.
    struct Style {
        int32_t theme = 0;
        float glassOpacity = 0.62f;
        float scale = 1.0f;
    };
    struct Panel {
        std::function<HWND()> window;
        std::function<Style()> style;
        std::function<void()> hide;
        // Takes the foreground back while the panel shows.
        std::function<void()> refocus;
        // Hides the panel and starts the entry; false when nothing can start.
        std::function<bool(const InstalledApp&)> startEntry;
        // Opens the folder, found again by its name in the shown entries.
        std::function<void(const InstalledApp&)> openFolder;
        // The hidden keys changed: the pages show them anew.
        std::function<void()> hiddenChanged;
        // After an uninstall started: the catalog once its process has ended.
        std::function<void(ProcessHandle)> refreshCatalog;
        // The dock's side: false when it is not wired.
        std::function<bool(const InstalledApp&)> pinToDock;
        std::function<void(const InstalledApp&)> hideApp;
        std::function<void(const InstalledApp&)> unhideApp;
        std::function<void()> unhideAll;
    };

    // `entry` is a copy: the catalog may be replaced while the menu runs.
    // `unhideMenu` offers showing hidden entries again instead of hiding.
    void ShowTileMenu(const InstalledApp& entry, bool unhideMenu, POINT screenPoint,
                      std::unordered_set<std::wstring>& hiddenKeys);
    // Anchored at the power button of a panel of the given size.
    void ShowPowerMenu(float panelWidth, float panelHeight);
    bool Available() const { return menu || showMenu; }

    Panel panel;
    MacMenuWindow* menu = nullptr;
    // Set while a nested loop or a box runs, so deactivation does not hide the panel under it.
    bool menuOpen = false;
    // The menus' nested loop; empty means menu->ShowModal. Tests choose the id.
    std::function<int(POINT, const std::vector<MacMenuItem>&)> showMenu;
    std::function<bool(const std::wstring&, const std::wstring&, const std::wstring&)> canUninstall = CanUninstallApp;
    std::function<bool(const std::wstring&, const std::wstring&, ProcessHandle*)> uninstall = UninstallApp;
    std::function<void(const std::wstring&)> openFileLocation = [](const std::wstring& path) {
        OpenFileLocation(path);
    };
    PowerOps powerOps = DefaultPowerOps();

private:
    int RunMenu(POINT screenPoint, const std::vector<MacMenuItem>& rows);
};
