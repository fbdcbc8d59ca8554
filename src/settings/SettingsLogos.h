#pragma once
// The logo the settings pages show, small in the sidebar and large on the
// about page: decoded from the module's PNG resource for one render target at
// one scale, and kept while both stay.

#include <windows.h>
#include <d2d1.h>
#include <wincodec.h>
#include <wrl/client.h>

// Resource `resourceId` of the module decoded to a Direct2D bitmap, scaled to
// a square of edgePixels (0 keeps the natural size); null on any failure.
Microsoft::WRL::ComPtr<ID2D1Bitmap> LoadPngResourceBitmap(HMODULE module, int resourceId, IWICImagingFactory* imaging,
                                                          ID2D1RenderTarget* target, UINT edgePixels);

class SettingsLogos {
public:
    // Makes, for `scale`, the logos not yet made (all of them when they were
    // made for another scale); one that cannot be made stays null.
    void Ensure(HMODULE module, ID2D1RenderTarget* target, IWICImagingFactory* imaging, float scale);
    // Both go, with the target they were made for.
    void Release();
    bool MadeFor(float scale) const;
    ID2D1Bitmap* Small() const { return small.Get(); }
    ID2D1Bitmap* Large() const { return large.Get(); }

private:
    Microsoft::WRL::ComPtr<ID2D1Bitmap> small;
    Microsoft::WRL::ComPtr<ID2D1Bitmap> large;
    float madeForScale = 0.0f;
};
