/*
 * Implements drawing surfaces whose pixels live in a CPU image, with Direct2D bitmaps borrowed
 * from the device's pool only while a draw is open. Begin borrows or makes a target, uploads the
 * stored pixels unless the target already holds them or the draw clears, and hands out the
 * device's one shared context. EndDraw reads the target back into the store, advances the version
 * and gives the target back to the pool tagged with the surface and that version. The graphics
 * device tracks its surfaces weakly so that a device change can drop their targets. It can also
 * prepare a context on a detached thread, which the next Begin picks up.
 */
#include "render/comp/DrawingSurface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

#include "platform/DetachedThread.h"
#include "render/comp/CompositorState.h"
#include "render/comp/TargetPixels.h"

namespace comp {

namespace {

constexpr HRESULT kDrawAlreadyOpen = static_cast<HRESULT>(0x8000000E);  // E_ILLEGAL_METHOD_CALL

// Returns a failure that was set on the device and clears it, so only the next call fails; S_OK
// when none was set.
HRESULT TakeInjectedFailure(detail::GraphicsDeviceNode& device) {
    HRESULT hr = device.injectedFailure;
    device.injectedFailure = S_OK;
    return hr;
}

// The context the warm-up worker made, once it has finished; nothing when
// there was no warm-up or it was taken already.
void TakeWarmedContext(detail::GraphicsDeviceNode& device) {
    // get blocks until the worker has set the promise and leaves the future invalid, so later
    // calls do nothing; the context taken may be null.
    if (device.warming.valid()) device.context = device.warming.get();
}

// Copies the surface's target back into its pixel store.
HRESULT ReadBack(detail::SurfaceNode& surface) {
    // Every read-back goes through the pool's one staging texture. Once it succeeds, the bitmap
    // and the store agree, so a later Begin on this bitmap skips the upload.
    HRESULT hr = CopyTargetPixels(surface.target.Get(), surface.pixels.Data(), surface.pixels.Width(),
                                  surface.pixels.Height(), surface.device->drawBitmaps.ReadBack());
    if (SUCCEEDED(hr)) surface.targetHoldsPixels = true;
    return hr;
}

// A drawing context that has drawn once, the way a surface draws: a target,
// a clear, a filled and a stroked shape, the read-back. Null when it fails.
Microsoft::WRL::ComPtr<ID2D1DeviceContext> DrawOnce(ID2D1Device* d2dDevice) {
    Microsoft::WRL::ComPtr<ID2D1DeviceContext> context;
    // Only a failed context creation gives null; a context is returned even when the bitmap, the
    // brush or the draw fails.
    if (!d2dDevice || FAILED(d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context))) {
        return nullptr;
    }
    Microsoft::WRL::ComPtr<ID2D1Bitmap1> target;
    Microsoft::WRL::ComPtr<ID2D1SolidColorBrush> brush;
    D2D1_BITMAP_PROPERTIES1 properties = BitmapProperties(D2D1_BITMAP_OPTIONS_TARGET);
    raster::Image pixels(16, 16);
    if (SUCCEEDED(context->CreateBitmap({16, 16}, nullptr, 0, &properties, &target)) &&
        SUCCEEDED(context->CreateSolidColorBrush(D2D1::ColorF(1.0f, 1.0f, 1.0f, 0.5f), &brush))) {
        context->SetTarget(target.Get());
        context->BeginDraw();
        context->Clear(D2D1::ColorF(0, 0.0f));
        context->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(1, 1, 15, 15), 4, 4), brush.Get());
        context->DrawEllipse(D2D1::Ellipse(D2D1::Point2F(8, 8), 5, 5), brush.Get(), 1.5f);
        if (SUCCEEDED(context->EndDraw())) {
            // The copied pixels are not used after this.
            CopyTargetPixels(target.Get(), pixels.Data(), pixels.Width(), pixels.Height());
        }
        // Unbinding the target lets the 16x16 bitmap go when the function returns, while the
        // context lives on.
        context->SetTarget(nullptr);
    }
    return context;
}

}  // namespace

Vector2 CompositionDrawingSurface::Size() const {
    return {static_cast<float>(Get().pixels.Width()), static_cast<float>(Get().pixels.Height())};
}

SIZE CompositionDrawingSurface::SizeInt() const { return {Get().pixels.Width(), Get().pixels.Height()}; }

void CompositionDrawingSurface::Resize(SIZE size) {
    auto& surface = Get();
    if (surface.drawing) ThrowHResult(kDrawAlreadyOpen);
    // Sizes below 1 are clamped, so {0, -5} becomes 1x1. The old target has the old size, so it is
    // released rather than pooled.
    surface.pixels.Reset(std::max<LONG>(size.cx, 1), std::max<LONG>(size.cy, 1));
    surface.target.Reset();
    surface.targetHoldsPixels = false;
    // Touch advances the surface's version, so a pooled target tagged with the old version no
    // longer counts as holding these pixels.
    surface.Touch();
}

HRESULT CompositionDrawingSurface::BeginDrawCleared(ID2D1DeviceContext** context, POINT* offset) {
    if (!node_) return E_POINTER;
    // What the surface shows now is not uploaded: it is cleared away at once.
    const HRESULT hr = Begin(nullptr, context, offset, true);
    // Begin skipped the upload because of the cleared flag, so the target is made fully
    // transparent before the caller draws.
    if (SUCCEEDED(hr)) (*context)->Clear(D2D1::ColorF(0, 0.0f));
    return hr;
}

HRESULT CompositionDrawingSurface::BeginDraw(const RECT* updateRect, ID2D1DeviceContext** context, POINT* offset) {
    return Begin(updateRect, context, offset, false);
}

HRESULT CompositionDrawingSurface::Begin(const RECT* updateRect, ID2D1DeviceContext** context, POINT* offset,
                                         bool cleared) {
    if (!node_) return E_POINTER;
    if (!context || !offset) return E_POINTER;
    *context = nullptr;
    auto& surface = *node_;
    // A second Begin before EndDraw is refused.
    if (surface.drawing) return kDrawAlreadyOpen;
    if (!surface.device || !surface.device->d2dDevice) return E_FAIL;
    auto& device = *surface.device;
    // The injected failure is consumed before the argument checks, so it fails even a call that
    // would otherwise get E_INVALIDARG.
    if (HRESULT injected = TakeInjectedFailure(device); FAILED(injected)) return injected;
    // The rectangle must be non-empty and lie inside the surface. On a 100x50 surface {0,0,100,50}
    // passes; {0,0,101,50} and {10,0,10,5} give E_INVALIDARG.
    if (updateRect && (updateRect->left < 0 || updateRect->top < 0 || updateRect->right > surface.pixels.Width() ||
                       updateRect->bottom > surface.pixels.Height() || updateRect->left >= updateRect->right ||
                       updateRect->top >= updateRect->bottom)) {
        return E_INVALIDARG;
    }

    // A running warm-up is waited for here. If it produced no context, one is made below.
    TakeWarmedContext(device);
    if (!device.context) {
        HRESULT hr = device.d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &device.context);
        if (FAILED(hr)) return hr;
    }
    D2D1_SIZE_U size = {static_cast<UINT32>(surface.pixels.Width()), static_cast<UINT32>(surface.pixels.Height())};
    if (!surface.target) {
        // targetHoldsPixels is set only when the pool returns the very bitmap this surface gave
        // back at its current version. A SetPixels or Touch since then changes the version and
        // forces an upload.
        detail::DrawBitmaps borrowed = device.drawBitmaps.Take(size, &surface, surface.version);
        surface.targetHoldsPixels =
            borrowed.target && borrowed.holder == &surface && borrowed.holderVersion == surface.version;
        surface.target = std::move(borrowed.target);
    }
    if (!surface.target) {
        D2D1_BITMAP_PROPERTIES1 properties = BitmapProperties(D2D1_BITMAP_OPTIONS_TARGET);
        // No target of this size is kept, so a new bitmap is made; its content is undefined until
        // the upload or the clear.
        HRESULT hr = device.context->CreateBitmap(size, nullptr, 0, &properties, &surface.target);
        if (FAILED(hr)) return hr;
        surface.targetHoldsPixels = false;
    }
    if (!surface.targetHoldsPixels && !cleared) {
        // Drawing adds to what the surface already shows.
        D2D1_RECT_U all = {0, 0, size.width, size.height};
        HRESULT hr = surface.target->CopyFromMemory(&all, surface.pixels.Data(), size.width * 4);
        if (FAILED(hr)) return hr;
    }
    // After an upload or a clear, the target is the surface's current content.
    surface.targetHoldsPixels = true;
    device.context->SetTarget(surface.target.Get());
    device.context->BeginDraw();
    // The context is shared by every surface of the device, so a transform left from an earlier
    // draw is reset here.
    device.context->SetTransform(D2D1::Matrix3x2F::Identity());
    if (updateRect) {
        D2D1_RECT_F clip = D2D1::RectF(static_cast<float>(updateRect->left), static_cast<float>(updateRect->top),
                                       static_cast<float>(updateRect->right), static_cast<float>(updateRect->bottom));
        // The aliased clip leaves every pixel outside the rectangle exactly as uploaded.
        device.context->PushAxisAlignedClip(clip, D2D1_ANTIALIAS_MODE_ALIASED);
    }
    surface.drawing = true;
    surface.drawClipped = updateRect != nullptr;
    *offset = {0, 0};
    *context = device.context.Get();
    (*context)->AddRef();
    return S_OK;
}

HRESULT CompositionDrawingSurface::EndDraw() {
    if (!node_) return E_POINTER;
    auto& surface = *node_;
    // EndDraw without an open draw returns the same code as a doubled Begin.
    if (!surface.drawing) return kDrawAlreadyOpen;
    auto& device = *surface.device;
    // The clip is popped before EndDraw to match the push in Begin.
    if (surface.drawClipped) device.context->PopAxisAlignedClip();
    HRESULT hr = device.context->EndDraw();
    if (SUCCEEDED(hr)) hr = ReadBack(surface);
    // The target is unbound before it leaves, so the context does not keep the bitmap bound.
    device.context->SetTarget(nullptr);
    surface.drawing = false;
    surface.drawClipped = false;
    // On failure the target is released instead of pooled, and the next Begin uploads from the
    // store again.
    if (FAILED(hr)) {
        surface.target.Reset();
        surface.targetHoldsPixels = false;
        return hr;
    }
    // The version advances before the Give, so the tag matches what the next Begin's Take looks
    // for.
    surface.Touch();
    // The bitmaps go back to be shared; they hold this version's pixels.
    device.drawBitmaps.Give({std::move(surface.target), &surface, surface.version});
    surface.targetHoldsPixels = false;
    return S_OK;
}

HRESULT CompositionDrawingSurface::SetPixels(const raster::Image& pixels) {
    if (!node_) return E_POINTER;
    auto& surface = *node_;
    if (surface.drawing) return kDrawAlreadyOpen;
    if (!surface.device) return E_POINTER;
    if (HRESULT injected = TakeInjectedFailure(*surface.device); FAILED(injected)) return injected;
    if (pixels.IsEmpty()) return E_INVALIDARG;
    // The top-left overlap is copied. An 80x40 image in a 100x50 surface clears the store first
    // and leaves zero bands at the right and bottom; a larger image is cropped.
    const int width = std::min(pixels.Width(), surface.pixels.Width());
    const int height = std::min(pixels.Height(), surface.pixels.Height());
    if (width < surface.pixels.Width() || height < surface.pixels.Height()) surface.pixels.Fill(0);
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.Data() + static_cast<size_t>(y) * pixels.Width(), width,
                    surface.pixels.Data() + static_cast<size_t>(y) * surface.pixels.Width());
    }
    // The next draw starts from these pixels, not from the bitmap's old content.
    surface.targetHoldsPixels = false;
    surface.Touch();
    return S_OK;
}

HRESULT CompositionDrawingSurface::SetPixelsIn(const raster::Image& pixels, const RECT& area) {
    if (!node_) return E_POINTER;
    auto& surface = *node_;
    if (surface.drawing) return kDrawAlreadyOpen;
    if (!surface.device) return E_POINTER;
    if (HRESULT injected = TakeInjectedFailure(*surface.device); FAILED(injected)) return injected;
    const int width = surface.pixels.Width();
    // The image must be the surface's size, and the area must be non-empty and inside it.
    if (pixels.Width() != width || pixels.Height() != surface.pixels.Height() || area.left < 0 || area.top < 0 ||
        area.right > width || area.bottom > pixels.Height() || area.left >= area.right || area.top >= area.bottom) {
        return E_INVALIDARG;
    }
    // Rows share one stride because the image and the store have the same width.
    for (int y = area.top; y < area.bottom; ++y) {
        const size_t row = static_cast<size_t>(y) * width;
        std::copy(pixels.Data() + row + area.left, pixels.Data() + row + area.right,
                  surface.pixels.Data() + row + area.left);
    }
    surface.targetHoldsPixels = false;
    const uint64_t from = surface.version;
    surface.Touch();
    auto& changes = surface.partialChanges;
    // At most kPartialChangesKept records are kept, and the oldest goes first.
    if (changes.size() >= detail::SurfaceNode::kPartialChangesKept) changes.erase(changes.begin());
    // Records which versions this change spans, with the area as x, y, width, height:
    // {10,20,30,40} becomes {10,20,20,20}.
    changes.push_back({from, surface.version, {area.left, area.top, area.right - area.left, area.bottom - area.top}});
    return S_OK;
}

CompositionDrawingSurface CompositionGraphicsDevice::CreateDrawingSurface(Vector2 sizePixels, DirectXPixelFormat format,
                                                                          DirectXAlphaMode alphaMode) {
    auto& device = Get();
    if (HRESULT injected = TakeInjectedFailure(device); FAILED(injected)) ThrowHResult(injected);
    // Only premultiplied 8-bit BGRA is accepted.
    if (format != DirectXPixelFormat::B8G8R8A8UIntNormalized || alphaMode != DirectXAlphaMode::Premultiplied) {
        ThrowHResult(E_INVALIDARG);
    }
    auto surface = std::make_shared<detail::SurfaceNode>(device.owner);
    surface->device = std::static_pointer_cast<detail::GraphicsDeviceNode>(node_);
    // A non-finite size or one below 1 becomes 1; fractions are truncated, so 12.9 becomes 12.
    int width = std::isfinite(sizePixels.x) ? std::max(1, static_cast<int>(sizePixels.x)) : 1;
    int height = std::isfinite(sizePixels.y) ? std::max(1, static_cast<int>(sizePixels.y)) : 1;
    surface->pixels.Reset(width, height);
    // Icons and labels come and go all day: sweep out the dropped surfaces
    // whenever the list has doubled, so it stays near the number still alive.
    constexpr size_t kSmallestSweep = 32;
    // With no earlier sweep, the first sweep comes at 32 entries. If 40 survive it, the next comes
    // at 80.
    if (device.surfaces.size() >= 2 * std::max(device.surfacesAfterSweep, kSmallestSweep / 2)) {
        std::erase_if(device.surfaces, [](const std::weak_ptr<detail::SurfaceNode>& weak) { return weak.expired(); });
        device.surfacesAfterSweep = device.surfaces.size();
    }
    device.surfaces.push_back(surface);
    return CompositionDrawingSurface(surface);
}

void CompositionGraphicsDevice::WarmUp(std::function<void()> done) {
    auto& device = Get();
    // With a warm-up already started, a context already made or no device, there is nothing to
    // warm, so done runs at once.
    if (device.warming.valid() || device.context || !device.d2dDevice) {
        if (done) done();
        return;
    }
    try {
        std::promise<Microsoft::WRL::ComPtr<ID2D1DeviceContext>> promise;
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        device.warming = promise.get_future();
        device.warmingCancelled = cancelled;
        // Detached with its own promise and its own reference to the device:
        // the first BeginDraw takes the result, nothing waits for the thread.
        // The promise is kept only once the worker is done with Direct2D: a
        // process ending while a worker still drew, or let go of the device,
        // was killed or crashed on its way out.
        platform::StartDetachedThread(
            [d2dDevice = device.d2dDevice, promise = std::move(promise), cancelled, done]() mutable {
                Microsoft::WRL::ComPtr<ID2D1DeviceContext> context;
                // The flag is checked before and after drawing, so a stop that comes during
                // DrawOnce still discards the context.
                if (!cancelled->load()) context = DrawOnce(d2dDevice.Get());
                // Not wanted any more: let go of here, on the thread that made it.
                if (cancelled->load()) context.Reset();
                d2dDevice.Reset();
                promise.set_value(std::move(context));
                // done is not called after a stop.
                if (done && !cancelled->load()) done();
            });
    } catch (const std::system_error&) {
        device.warming = {};
        device.warmingCancelled.reset();
        if (done) done();
    }
}

bool CompositionGraphicsDevice::Warming() const {
    const auto& warming = Get().warming;
    // A zero wait does not block; this is true only while the worker has not yet set the promise.
    return warming.valid() && warming.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready;
}

// Blocks until a running warm-up ends and keeps its context for the next Begin.
void CompositionGraphicsDevice::FinishWarmUp() { TakeWarmedContext(Get()); }

void CompositionGraphicsDevice::StopWarmUp() {
    auto& device = Get();
    // A worker that has not drawn yet sees the flag and skips DrawOnce.
    if (device.warmingCancelled) device.warmingCancelled->store(true);
    // A context that was done before the stop came is dropped all the same.
    if (device.warming.valid()) device.warming.get();
}

void CompositionGraphicsDevice::ReleaseDrawBitmaps() { Get().drawBitmaps.Clear(); }

size_t CompositionGraphicsDevice::DrawBitmapBytes() const { return Get().drawBitmaps.Bytes(); }

void CompositionGraphicsDevice::SetRenderingDevice(ID2D1Device* d2dDevice) {
    auto& device = Get();
    // A warm-up still drawing on the old device finishes before it goes.
    if (device.warming.valid()) device.warming.get();
    // Waiting first keeps the worker from still drawing on the old device when it is replaced.
    device.d2dDevice = d2dDevice;
    device.context.Reset();
    device.drawBitmaps.Clear();
    // Bitmaps of the old device are useless now; the pixels stay until repainted.
    std::erase_if(device.surfaces, [](const std::weak_ptr<detail::SurfaceNode>& weak) {
        auto surface = weak.lock();
        if (!surface) return true;
        surface->target.Reset();
        surface->targetHoldsPixels = false;
        // A draw left open on the old device is abandoned, so the surface can begin again on the
        // new one.
        surface->drawing = false;
        return false;
    });
    // The sweep threshold restarts from the surfaces still alive.
    device.surfacesAfterSweep = device.surfaces.size();
    device.Touch();
}

}  // namespace comp
