#include "render/comp/TargetPixels.h"

#include <dxgi.h>

#include <algorithm>
#include <cstring>

namespace comp {

namespace {

using Microsoft::WRL::ComPtr;

bool MadeOn(ID3D11Texture2D* texture, ID3D11Device* device) {
    ComPtr<ID3D11Device> owner;
    texture->GetDevice(&owner);
    return owner.Get() == device;
}

// A texture the processor reads, of the target's size and format. It is made
// readable and writable although only read: a driver may give a read-only
// staging texture a pixel buffer of its own, and Wine's takes a 64 MB block
// of memory for the first, which a program that only reads back never returns.
HRESULT MakeStaging(ID3D11Device* device, D3D11_TEXTURE2D_DESC desc, ComPtr<ID3D11Texture2D>& staging) {
    desc.MipLevels = 1;
    desc.ArraySize = 1;
    desc.Usage = D3D11_USAGE_STAGING;
    desc.BindFlags = 0;
    desc.MiscFlags = 0;
    desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
    return device->CreateTexture2D(&desc, nullptr, &staging);
}

}  // namespace

D2D1_BITMAP_PROPERTIES1 BitmapProperties(D2D1_BITMAP_OPTIONS options, float dpi) {
    D2D1_BITMAP_PROPERTIES1 properties = {};
    properties.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
    properties.dpiX = dpi;
    properties.dpiY = dpi;
    properties.bitmapOptions = options;
    return properties;
}

HRESULT CopyTargetPixels(ID2D1Bitmap1* target, uint32_t* pixels, int width, int height) {
    ComPtr<ID3D11Texture2D> staging;
    return CopyTargetPixels(target, pixels, width, height, staging);
}

HRESULT CopyTargetPixels(ID2D1Bitmap1* target, uint32_t* pixels, int width, int height,
                         ComPtr<ID3D11Texture2D>& staging) {
    ComPtr<IDXGISurface> surface;
    ComPtr<ID3D11Texture2D> texture;
    HRESULT hr = target->GetSurface(&surface);
    if (SUCCEEDED(hr)) hr = surface.As(&texture);
    if (FAILED(hr)) return hr;
    D3D11_TEXTURE2D_DESC want = {};
    texture->GetDesc(&want);
    ComPtr<ID3D11Device> device;
    texture->GetDevice(&device);
    if (!device) return E_POINTER;

    D3D11_TEXTURE2D_DESC have = {};
    if (staging) {
        staging->GetDesc(&have);
        if (have.Format != want.Format || !MadeOn(staging.Get(), device.Get())) {
            staging.Reset();
        } else if (have.Width < want.Width || have.Height < want.Height) {
            staging.Reset();
            // Grown on both sides, so that targets of other shapes share it,
            // while that costs little more than the larger of the two alone:
            // a wide row and a tall panel would make one several times either.
            const uint64_t width = std::max(want.Width, have.Width), height = std::max(want.Height, have.Height);
            const uint64_t larger = std::max(uint64_t{want.Width} * want.Height, uint64_t{have.Width} * have.Height);
            if (width * height * 4 <= larger * 5) {
                want.Width = static_cast<UINT>(width);
                want.Height = static_cast<UINT>(height);
            }
        }
    }
    if (!staging) {
        hr = MakeStaging(device.Get(), want, staging);
        if (FAILED(hr)) return hr;
        staging->GetDesc(&have);
    }
    texture->GetDesc(&want);
    ComPtr<ID3D11DeviceContext> immediate;
    device->GetImmediateContext(&immediate);
    // The draw has ended, so Direct2D's work on the target is in this context's queue before the copy.
    if (have.Width == want.Width && have.Height == want.Height) {
        immediate->CopyResource(staging.Get(), texture.Get());
    } else {
        immediate->CopySubresourceRegion(staging.Get(), 0, 0, 0, 0, texture.Get(), 0, nullptr);
    }
    D3D11_MAPPED_SUBRESOURCE mapped = {};
    hr = immediate->Map(staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(hr)) return hr;
    const auto* bits = static_cast<const uint8_t*>(mapped.pData);
    const int rows = std::min<int>(height, static_cast<int>(want.Height));
    const size_t rowBytes = static_cast<size_t>(std::min<int>(width, static_cast<int>(want.Width))) * 4;
    for (int y = 0; y < rows; ++y) {
        std::memcpy(pixels + static_cast<size_t>(y) * width, bits + static_cast<size_t>(y) * mapped.RowPitch, rowBytes);
    }
    immediate->Unmap(staging.Get(), 0);
    return S_OK;
}

}  // namespace comp
