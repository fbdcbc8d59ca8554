#pragma once
// An executable's (or a file's) icon as a square premultiplied BGRA bitmap with
// its content cropped, centred and scaled (see TrayIconPixels.h).

#include <windows.h>
#include <wincodec.h>

#include <cstdint>
#include <string>
#include <vector>

// edge x edge pixels, or empty when neither the file nor its type has an icon.
// What it made is kept by file and edge while the file keeps its time and size
// (the 64 asked for last), so the bar, its tray-apps panel and the notification
// center asking for the same executable extract its icon once.
std::vector<uint8_t> LoadFileIcon(const std::wstring& path, IWICImagingFactory* factory, int edge);
