#pragma once
// The search field's pieces, painted from its look alone: the field and its
// clear button (Direct2D, kept once painted), the text and the composition's
// underline over a copy of it (on the processor), and where the caret stands.
// Content DIP unless said otherwise.

#include <windows.h>
#include <d2d1_1.h>
#include <dwrite.h>

#include <string>
#include <unordered_map>

#include "allapps/AllAppsLooks.h"
#include "allapps/AllAppsSearchText.h"
#include "render/raster/Image.h"

// The search text's extent, laid out once per text and composition.
class SearchTextMeasure {
public:
    SearchTextExtent Measure(IDWriteFactory* factory, const std::wstring& searchText,
                             const std::wstring& imeComposition);

private:
    std::unordered_map<std::wstring, SearchTextExtent> extents;  // by text, NUL, composition
};

// The caret's x after the text, the text slid left when it is longer than the field.
float SearchCaretX(float panelWidth, const SearchTextExtent& extent, bool textEmpty);
// The field and its clear button without the text or caret.
void PaintSearchField(ID2D1DeviceContext* context, IDWriteFactory* factory, const SearchFieldLook& look,
                      float panelWidth);
// The text and its underline onto the field's pixels, whose top left is
// `searchOriginPx` of the chrome's pixels.
void DrawSearchText(raster::Image& pixels, IDWriteFactory* factory, const SearchFieldLook& look, float panelWidth,
                    POINT searchOriginPx, const SearchTextExtent& extent);
