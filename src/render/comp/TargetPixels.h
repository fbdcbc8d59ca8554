#pragma once
// Direct2D bitmaps of the premultiplied BGRA kind every surface uses, and the
// copy of a drawn target back into memory.

#include <d2d1_1.h>
#include <d3d11.h>
#include <wrl/client.h>

#include <cstdint>

namespace comp {

D2D1_BITMAP_PROPERTIES1 BitmapProperties(D2D1_BITMAP_OPTIONS options, float dpi = 96.0f);

// Copies a drawn target into width x height pixels (as far as both reach),
// after its draw has ended, through a staging texture at least the target's
// size that is kept in `kept`, and grown there to cover the targets it has
// copied where that costs little more than the larger alone: making one costs
// more than the copy, and under Wine the driver gives back less than half of
// one that goes. `kept` is a reference because the address of a ComPtr taken
// with & empties it first.
HRESULT CopyTargetPixels(ID2D1Bitmap1* target, uint32_t* pixels, int width, int height,
                         Microsoft::WRL::ComPtr<ID3D11Texture2D>& kept);
// The same through a staging texture made for this copy alone.
HRESULT CopyTargetPixels(ID2D1Bitmap1* target, uint32_t* pixels, int width, int height);

}  // namespace comp
