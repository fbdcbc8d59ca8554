#pragma once
// The launcher's pieces worked out on the processor from what they show: the
// page dots, the index bar and a tile's label cost no Direct2D draw.

#include <windows.h>
#include <dwrite.h>

#include <string>

#include "allapps/AllAppsLooks.h"
#include "render/raster/Image.h"

raster::Image PaintPageDots(const PageDotsLook& look);
// The bar across a panel `panelWidth` DIP wide, its letters magnified and lifted as the look says.
raster::Image PaintIndexBar(IDWriteFactory* factory, const IndexBarLook& look, float panelWidth);
// A name in the tile label's format over a soft shadow, `px` pixels.
raster::Image PaintTileLabel(IDWriteFactory* factory, const std::wstring& name, IDWriteTextFormat* format, SIZE px,
                             bool dark, float scale);
