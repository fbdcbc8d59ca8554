/*
 * Turns a PNG stored as raw resource data into a Direct2D bitmap by way of WIC: a stream over the
 * locked resource bytes, a decoder, its first frame, an optional scaler to a square edge, then a
 * conversion to premultiplied BGRA. SettingsLogos holds a small and a large copy of one logo for
 * one scale; a scale change or Release drops both, and Ensure builds them again.
 */
#include "settings/SettingsLogos.h"

#include <algorithm>
#include <cmath>

#include "settings/SettingsWindowMetrics.h"

using Microsoft::WRL::ComPtr;
using settings_metrics::RoundAway;

namespace {

constexpr int kLogoResource = 201;

}  // namespace

ComPtr<ID2D1Bitmap> LoadPngResourceBitmap(HMODULE module, int resourceId, IWICImagingFactory* imaging,
                                          ID2D1RenderTarget* target, UINT edgePixels) {
    if (!imaging || !target) return nullptr;
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return nullptr;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes || size == 0) return nullptr;

    ComPtr<IWICStream> stream;
    if (FAILED(imaging->CreateStream(&stream))) return nullptr;
    if (FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(bytes), size))) return nullptr;
    ComPtr<IWICBitmapDecoder> decoder;
    if (FAILED(imaging->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder))) {
        return nullptr;
    }
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->GetFrame(0, &frame))) return nullptr;

    ComPtr<IWICBitmapSource> source = frame;
    // When the scaler cannot be made or set up, the frame is used at its natural size instead of
    // failing.
    if (edgePixels != 0) {
        ComPtr<IWICBitmapScaler> scaler;
        if (SUCCEEDED(imaging->CreateBitmapScaler(&scaler)) &&
            SUCCEEDED(scaler->Initialize(frame.Get(), edgePixels, edgePixels, WICBitmapInterpolationModeFant))) {
            source = scaler;
        }
    }
    ComPtr<IWICFormatConverter> converter;
    if (FAILED(imaging->CreateFormatConverter(&converter))) return nullptr;
    // The converter hands the target premultiplied 32-bit BGRA whatever pixel format the PNG
    // decodes to.
    if (FAILED(converter->Initialize(source.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom))) {
        return nullptr;
    }
    ComPtr<ID2D1Bitmap> bitmap;
    if (FAILED(target->CreateBitmapFromWicBitmap(converter.Get(), nullptr, &bitmap))) return nullptr;
    return bitmap;
}

void SettingsLogos::Ensure(HMODULE module, ID2D1RenderTarget* target, IWICImagingFactory* imaging, float scale) {
    if (!MadeFor(scale)) Release();
    if (!small) {
        // At scale 0.8 the edges come to 30 and 48, which the floors make 32 and 48; at 1.5 they
        // are 57 and 90.
        UINT edge = static_cast<UINT>(std::max(RoundAway(38.0f * scale), 32));
        small = LoadPngResourceBitmap(module, kLogoResource, imaging, target, edge);
    }
    if (!large) {
        UINT edge = static_cast<UINT>(std::max(RoundAway(60.0f * scale), 48));
        large = LoadPngResourceBitmap(module, kLogoResource, imaging, target, edge);
    }
    // The scale is kept even when a load failed; the logo left null is then tried again on the
    // next Ensure.
    madeForScale = scale;
}

void SettingsLogos::Release() {
    small.Reset();
    large.Reset();
    madeForScale = 0.0f;
}

// Scales within 0.01 count as the same, so 1.25 and 1.255 keep the same bitmaps.
bool SettingsLogos::MadeFor(float scale) const { return std::fabs(madeForScale - scale) <= 0.01f; }
