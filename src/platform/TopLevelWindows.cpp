/*
 * Collects every top-level window handle by handing the vector's address to the EnumWindows
 * callback through its LPARAM.
 */
#include "platform/TopLevelWindows.h"

namespace platform {

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> windows;
    EnumWindows(
        [](HWND window, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    return windows;
}

}  // namespace platform
