#pragma once
// The desktop's top-level windows, in EnumWindows order (front to back).

#include <windows.h>

#include <vector>

namespace platform {

std::vector<HWND> TopLevelWindows();

}  // namespace platform
