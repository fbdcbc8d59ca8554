#pragma once
// How a window the dock owns sees the live configuration. The dock keeps the
// one live DockConfig; a window reads it through this view, never a copy of
// its own, and changes it only through its callbacks into the dock, which
// applies, saves and re-applies the change to the others. A view bound to
// nothing reads the defaults.
//
// The view is for the UI thread, where the dock changes the configuration:
// a worker gets a copy of what it needs instead.

#include "config/DockConfig.h"

class ConfigView {
public:
    ConfigView();
    // `live` outlives the view: the dock's configuration lives as long as the dock.
    explicit ConfigView(const DockConfig& live) : live(&live) {}

    const DockConfig& operator*() const { return *live; }
    const DockConfig* operator->() const { return live; }

private:
    const DockConfig* live;
};
