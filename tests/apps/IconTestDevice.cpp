/*
 * Gives icon tests a Direct2D device whose targets can be read back into CPU pixels, plus a host
 * that hands IconLoader surfaces backed by those targets. The constructor builds a Direct3D 11
 * device, a Direct2D device and context on it, and a DirectWrite factory. CreateTarget, ReadBack
 * and Render all check the context, which is set only after the device steps succeed. IconTestHost
 * creates surfaces and clears them to transparent before each paint, then reads them back through
 * the device; it counts creations, draws and failed draws. Without a device its surfaces have no
 * target, and a draw is only counted.
 */
#include "IconTestDevice.h"

#include <dxgi.h>

#include "render/DeviceThreads.h"

using Microsoft::WRL::ComPtr;

// Scans the half-open rectangle, from left up to right and from top up to bottom; an empty
// rectangle returns false.
bool PixelImage::AnyOpaqueIn(int left, int top, int right, int bottom, uint8_t minAlpha) const {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (At(x, y).a >= minAlpha) return true;
        }
    }
    return false;
}

// Uses the same half-open bounds; an empty rectangle counts as all transparent.
bool PixelImage::AllTransparentIn(int left, int top, int right, int bottom) const {
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (At(x, y).a != 0) return false;
        }
    }
    return true;
}

// Any failed step returns early with context_ still null, so later calls produce no targets or
// images.
IconTestDevice::IconTestDevice() {
    const D3D_FEATURE_LEVEL levels[] = {D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1,
                                        D3D_FEATURE_LEVEL_10_0};
    HRESULT made = E_FAIL;
    render::NoteThreadsStartedDuring([&] {
        // BGRA support lets Direct2D draw on this device; the feature levels are tried from 11.0
        // downward.
        made = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, levels,
                                 3, D3D11_SDK_VERSION, &d3d_, nullptr, nullptr);
    });
    if (FAILED(made)) return;
    ComPtr<IDXGIDevice> dxgi;
    // Direct2D creates its device from the DXGI interface of the Direct3D device.
    if (FAILED(d3d_.As(&dxgi))) return;
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1),
                                 nullptr, reinterpret_cast<void**>(factory_.GetAddressOf())))) {
        return;
    }
    if (FAILED(factory_->CreateDevice(dxgi.Get(), &device_))) return;
    ComPtr<ID2D1DeviceContext> context;
    if (FAILED(device_->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context))) return;
    DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                        reinterpret_cast<IUnknown**>(dwrite_.GetAddressOf()));
    // Assigned last, so a non-null context means the Direct3D and Direct2D steps all succeeded.
    context_ = context;
}

// Targets are square, size by size, in premultiplied BGRA; when creation fails the returned
// pointer stays null.
ComPtr<ID2D1Bitmap1> IconTestDevice::CreateTarget(int size) {
    ComPtr<ID2D1Bitmap1> target;
    if (!context_) return target;
    const auto props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_TARGET,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    context_->CreateBitmap(D2D1::SizeU(size, size), nullptr, 0, props, &target);
    return target;
}

// A drawing target cannot be mapped, so its pixels are copied into a staging bitmap made for CPU
// reading, which Direct2D requires to be marked as not drawable.
PixelImage IconTestDevice::ReadBack(ID2D1Bitmap1* target) {
    PixelImage image;
    if (!context_ || !target) return image;
    const D2D1_SIZE_U size = target->GetPixelSize();
    const auto props = D2D1::BitmapProperties1(
        D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW,
        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
    ComPtr<ID2D1Bitmap1> staging;
    if (FAILED(context_->CreateBitmap(size, nullptr, 0, props, &staging))) return image;
    if (FAILED(staging->CopyFromBitmap(nullptr, target, nullptr))) return image;
    D2D1_MAPPED_RECT mapped = {};
    if (FAILED(staging->Map(D2D1_MAP_OPTIONS_READ, &mapped))) return image;
    image.width = static_cast<int>(size.width);
    image.height = static_cast<int>(size.height);
    // Each element holds four bytes, as the copy of width * 4 bytes into width elements per row
    // assumes.
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    // Rows are copied one at a time because the mapped pitch can be wider than width * 4; for a 48
    // pixel target each copy moves 192 bytes.
    for (int y = 0; y < image.height; ++y) {
        memcpy(&image.pixels[static_cast<size_t>(y) * image.width], mapped.bits + y * mapped.pitch,
               static_cast<size_t>(image.width) * 4);
    }
    staging->Unmap();
    return image;
}

// Returns an empty image if the target cannot be made or the draw fails.
PixelImage IconTestDevice::Render(int size, const std::function<void(ID2D1DeviceContext*)>& paint) {
    auto target = CreateTarget(size);
    if (!target) return {};
    context_->SetTarget(target.Get());
    context_->BeginDraw();
    context_->SetTransform(D2D1::Matrix3x2F::Identity());
    // A transparent clear means the read-back pixels come only from the paint.
    context_->Clear(D2D1::ColorF(0, 0, 0, 0));
    paint(context_.Get());
    HRESULT hr = context_->EndDraw();
    // The target is detached after each draw, so the context holds no bitmap between uses.
    context_->SetTarget(nullptr);
    if (FAILED(hr)) return {};
    return ReadBack(target.Get());
}

IconSurfaceRef IconTestHost::CreateDrawingSurface(int width, int height) {
    // failCreation lets tests reach the path where no surface can be made; nothing is counted
    // then.
    if (failCreation) return nullptr;
    auto surface = std::make_shared<Surface>();
    surface->width = width;
    surface->height = height;
    if (device_) {
        // The target is width by width; the height is only recorded on the surface.
        surface->target = device_->CreateTarget(width);
        if (!surface->target) return nullptr;
    }
    ++created;
    return surface;
}

void IconTestHost::DrawSurface(IconSurface& base,
                               const std::function<void(ID2D1DeviceContext*)>& paint) {
    // The cast assumes the surface was made by this host's CreateDrawingSurface.
    auto& surface = static_cast<Surface&>(base);
    // Counted before the device check, so draws without a device still show in drawn.
    ++drawn;
    if (!device_ || !surface.target) return;
    ID2D1DeviceContext* context = device_->Context();
    context->SetTarget(surface.target.Get());
    context->BeginDraw();
    context->SetTransform(D2D1::Matrix3x2F::Identity());
    context->Clear(D2D1::ColorF(0, 0, 0, 0));
    paint(context);
    // A failed EndDraw is only counted, and the target is still detached below.
    if (FAILED(context->EndDraw())) ++drawFailures;
    context->SetTarget(nullptr);
}

PixelImage IconTestHost::Pixels(const IconSurfaceRef& surface) {
    auto* own = static_cast<Surface*>(surface.get());
    // A null surface or a host without a device gives an empty image.
    if (!device_ || !own) return {};
    return device_->ReadBack(own->target.Get());
}

int IconTestHost::Width(const IconSurfaceRef& surface) {
    auto* own = static_cast<Surface*>(surface.get());
    // A null surface reports a width of 0.
    return own ? own->width : 0;
}
