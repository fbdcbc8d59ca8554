#pragma once
// The classic tray toolbars of the shell, read out of the shell's memory.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ProcessImagePath.h"
#include "system/tray/TrayIconInfo.h"

enum class LegacyTrayRead {
    Absent,  // no classic toolbars: the caller uses the other sources
    Read,    // icons holds one record per executable (order unspecified)
    Failed,  // the toolbars exist but their host could not be opened or did not answer in time
};

// The full image path of a process by its id (ProcessImagePath, or the pass's
// process list).
using ProcessPathLookup = std::function<std::wstring(uint32_t pid)>;

LegacyTrayRead ReadLegacyTrayToolbars(std::vector<TrayIconInfo>& icons,
                                      const ProcessPathLookup& imagePath = platform::ProcessImagePath);

// Reads the buttons of one toolbar into byKey: a record per executable, the one on
// the bar winning over hidden ones, else the first. False when the host could not
// be opened, a page in it could not be made or read, or a request timed out; a
// missing toolbar reads nothing and succeeds.
//
// The toolbar writes its answers into a page in its host's memory, each button
// into a slot of its own so that one read takes them all; it answers the
// messages sent to it in order, so only the last button is waited for. The page
// is made for the read and comes zeroed, so nothing is written into the host. A
// late answer still writes there after the wait ran out: that page is kept for
// it until the host's thread answers again, through this toolbar or one made
// anew (a thread answers in order), or the toolbar is gone, and only then
// freed. A few pages are kept per host; one given up beyond them is logged.
bool ReadTrayToolbarButtons(HWND toolbar, bool isOverflow, std::unordered_map<std::wstring, TrayIconInfo>& byKey,
                            const ProcessPathLookup& imagePath = platform::ProcessImagePath);
