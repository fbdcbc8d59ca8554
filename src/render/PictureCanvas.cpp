/*
 * Keeps one Direct2D device context and its target bitmap, reused for as long as the device, size
 * and DPI match what Ensure last made. A paint runs Ensure, then Begin, then any Pause and Resume
 * pairs, then End. End copies the pixels out through CopyTargetPixels, together with readable_. A
 * failed Ensure, Pause or End resets every member, so the next Ensure builds the canvas anew.
 */
#include "render/PictureCanvas.h"

#include "render/comp/TargetPixels.h"

bool PictureCanvas::Fits(const GraphicsDevice& device, UINT width, UINT height, float dpi) const {
    // The device is compared by pointer: after device loss the shared device holds a new
    // ID2D1Device, so Fits fails and Ensure rebuilds. The DPI must match exactly.
    return context_ && device_.Get() == device.d2dDevice.Get() && width_ == width && height_ == height && dpi_ == dpi;
}

bool PictureCanvas::Ensure(const GraphicsDevice& device, UINT width, UINT height, float dpi) {
    if (Fits(device, width, height, dpi)) return true;
    // Reset comes before the checks, so a refused or failed Ensure leaves no context that Target
    // or Begin could still use.
    Reset();
    // Written as !(dpi > 0) so that a NaN DPI is refused too.
    if (!device.d2dDevice || width == 0 || height == 0 || !(dpi > 0.0f)) return false;
    const D2D1_SIZE_U size = {width, height};
    D2D1_BITMAP_PROPERTIES1 drawn = comp::BitmapProperties(D2D1_BITMAP_OPTIONS_TARGET, dpi);
    if (FAILED(device.d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context_)) ||
        FAILED(context_->CreateBitmap(size, nullptr, 0, &drawn, &target_))) {
        Reset();
        return false;
    }
    context_->SetTarget(target_.Get());
    context_->SetDpi(dpi, dpi);
    device_ = device.d2dDevice;
    width_ = width;
    height_ = height;
    dpi_ = dpi;
    return true;
}

void PictureCanvas::Begin() {
    if (!context_) return;
    context_->BeginDraw();
    context_->SetTransform(D2D1::Matrix3x2F::Identity());
    // Clears to fully transparent, so nothing of the previous paint stays under this one.
    context_->Clear(D2D1::ColorF(0, 0, 0, 0));
}

HRESULT PictureCanvas::Pause() {
    if (!context_) return E_POINTER;
    const HRESULT hr = context_->EndDraw();
    if (FAILED(hr)) Reset();
    return hr;
}

void PictureCanvas::Resume() {
    if (!context_) return;
    context_->BeginDraw();
    // Unlike Begin, this does not clear, so what earlier parts drew is kept.
    context_->SetTransform(D2D1::Matrix3x2F::Identity());
}

HRESULT PictureCanvas::End(std::vector<uint32_t>& pixels) {
    pixels.clear();
    if (!context_) return E_POINTER;
    HRESULT hr = context_->EndDraw();
    if (SUCCEEDED(hr)) {
        // One premultiplied BGRA value per pixel, for example 6000 values for a 200 x 30 canvas.
        pixels.resize(static_cast<size_t>(width_) * height_);
        hr = comp::CopyTargetPixels(target_.Get(), pixels.data(), static_cast<int>(width_), static_cast<int>(height_),
                                    readable_);
    }
    if (FAILED(hr)) {
        pixels.clear();
        Reset();
        return hr;
    }
    return S_OK;
}

void PictureCanvas::Reset() {
    readable_.Reset();
    target_.Reset();
    context_.Reset();
    device_.Reset();
    width_ = height_ = 0;
    dpi_ = 0.0f;
}
