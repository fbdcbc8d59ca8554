#pragma once
// What the commands of the bar's left menus (logo, application, window, go)
// do: settings pages and folders opened, the dock's own settings and quit,
// and the front window shown, placed or closed. The window commands act on
// the window the menu was opened for, and on nothing once it has gone.

#include <windows.h>

#include <functional>

#include "system/ForegroundApp.h"
#include "topbar/TopBarActions.h"

struct LeftMenuCommands {
    const TopBarActions& actions;
    // The bar's monitor, whose work area the front window is placed in; null:
    // the window's own.
    HMONITOR monitor = nullptr;
    std::function<void()> openSettings;
    std::function<void()> quit;

    void Run(int command, const vantreel::ForegroundAppInfo& front) const;
};
