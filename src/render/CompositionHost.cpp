/*
 * Runs the UI thread's composition setup. It turns on the system backdrop for windows, builds the
 * dock's window target and root, and wraps the shared Direct2D device so drawing surfaces can be
 * made. Every surface draw goes through PaintChecked or PaintPixels, so any failure reaches
 * ReportDrawFailure. ReportDrawFailure logs each code and raises the atomic device-lost flag for
 * the three codes that call for remaking the device or target; TakeDeviceLost clears that flag
 * once it is read. PrepareWindow may run before Initialize, which then reuses the target it made,
 * and the texture painters build small gradient or ring images in memory and upload them as
 * pixels.
 */
#include "render/CompositionHost.h"
#include "platform/ExceptionGuard.h"

#include <dwmapi.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/Log.h"
#include "render/GradientPixels.h"

namespace {

constexpr DWORD kUseHostBackdropBrush = 17;  // DWMWA_USE_HOSTBACKDROPBRUSH
// The codes after which the device or the render target must be made again. ReportDrawFailure
// raises deviceLost only for these.
constexpr HRESULT kDeviceRemoved = static_cast<HRESULT>(0x887A0005);
constexpr HRESULT kDeviceReset = static_cast<HRESULT>(0x887A0007);
constexpr HRESULT kRecreateTarget = static_cast<HRESULT>(0x8899000C);

// Passed by address to SetWindowCompositionAttribute in the fallback, which reads it by the size
// given beside it, so the order and the int sizes of the fields must stay as they are.
struct AccentPolicy {
    int accentState;
    int accentFlags;
    int gradientColor;
    int animationId;
};

// The attribute id, a pointer to its data and the byte size of that data, in the form
// SetWindowCompositionAttribute takes them.
struct WindowCompositionAttributeData {
    int attribute;
    void* data;
    SIZE_T size;
};

using SetWindowCompositionAttributeFn = BOOL(WINAPI*)(HWND, WindowCompositionAttributeData*);

// A gradient stop. The positions used in this file run from 0 to 1, with a Direct2D colour at
// each.
struct Stop {
    float position;
    D2D1_COLOR_F color;
};

D2D1_COLOR_F White(float alpha) { return {1.0f, 1.0f, 1.0f, alpha}; }

// A vertical gradient from (0, 0) to (0, length) over a 16-pixel-wide strip,
// built as pixels so that its translucent parts stay premultiplied.
raster::Image VerticalGradient(float length, const std::vector<Stop>& stops) {
    // Copies each stop's colour component by component into the raster stop type. A length of 128
    // gives a 16×128 image with the gradient spanning all 128 rows; the height is the length
    // truncated to int.
    std::vector<GradientStop> pixelStops;
    for (const auto& stop : stops) {
        pixelStops.push_back({stop.position, stop.color.r, stop.color.g, stop.color.b, stop.color.a});
    }
    return VerticalGradientImage(16, static_cast<int>(length), length, pixelStops);
}

}  // namespace

void EnableHostBackdropForHwnd(HWND hwnd) {
    if (!hwnd) return;
    BOOL enable = TRUE;
    // Success here returns at once. The fallback below runs only on failure, and it logs the DWM
    // code beside its own result.
    HRESULT dwmHr = DwmSetWindowAttribute(hwnd, kUseHostBackdropBrush, &enable, sizeof(enable));
    if (SUCCEEDED(dwmHr)) {
        LogMessage(L"EnableHostBackdropForHwnd(hwnd=%p): DWMWA_USE_HOSTBACKDROPBRUSH succeeded", hwnd);
        return;
    }
    // GetModuleHandleW does not load user32. When the module or the export is missing, the window
    // gets no backdrop and nothing is logged.
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    auto setAttribute = reinterpret_cast<SetWindowCompositionAttributeFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetWindowCompositionAttribute")));
    if (!setAttribute) return;
    AccentPolicy accent = {5, 0, 0, 0};
    WindowCompositionAttributeData data = {19, &accent, sizeof(accent)};
    BOOL ok = setAttribute(hwnd, &data);
    LogMessage(L"EnableHostBackdropForHwnd(hwnd=%p): WCA fallback ok=%d (dwmHr=0x%08X)", hwnd, ok ? 1 : 0,
               static_cast<unsigned>(dwmHr));
}

void CompositionHost::MakeMainTarget(HWND hwnd) {
    // Our compositor belongs to the thread that makes it and runs its
    // commits through that thread's message queue, so it needs no
    // dispatcher queue of its own.
    EnableHostBackdropForHwnd(hwnd);
    // An owner may make the compositor first, to prepare its backdrop
    // while the device is being created.
    if (!compositor) compositor = comp::Compositor();
    // The root's relative size of 1×1 makes it follow the size of the window target, so a window
    // resize needs no explicit resize of the root.
    mainTarget = compositor.CreateDesktopWindowTarget(hwnd, true);
    mainRoot = compositor.CreateContainerVisual();
    mainRoot.RelativeSizeAdjustment({1.0f, 1.0f});
    mainTarget.Root(mainRoot);
}

bool CompositionHost::PrepareWindow(HWND hwnd) {
    try {
        MakeMainTarget(hwnd);
        // Fresh memory is slow to touch on some machines, and the window's
        // own surface is made at its first present: both are done here,
        // before the first frame is composed. Not while another thread makes
        // the device: a present beside that stalled for good now and then.
        return mainTarget.PrepareBuffer();
    } catch (...) {
        platform::LogCaughtException(L"CompositionHost::PrepareWindow");
    }
    // A false from PrepareBuffer returns above with the target kept. Only a throw reaches here and
    // drops both handles, so a later Initialize makes them again.
    mainTarget = nullptr;
    mainRoot = nullptr;
    return false;
}

bool CompositionHost::Initialize(HWND hwnd, GraphicsDevice& graphics) {
    try {
        // Reuses the target PrepareWindow made for the same window. A missing target or a
        // different hwnd makes a new target and root, replacing the old ones.
        if (!mainTarget || mainTarget.Window() != hwnd) MakeMainTarget(hwnd);
        // If this throws, the target stays in place, graphicsDevice keeps its previous value, and
        // Initialize returns false.
        graphicsDevice = compositor.CreateGraphicsDevice(graphics.d2dDevice.Get());
        return true;
    } catch (...) {
        platform::LogCaughtException(L"CompositionHost::Initialize");
    }
    return false;
}

void CompositionHost::SetRenderingDevice(GraphicsDevice& graphics) {
    // What the lost device painted is not trusted again.
    paintedPixels.Clear();
    // Without a graphics device (Initialize not run or failed) there is nothing to point at the
    // new device; the cache is cleared above either way.
    if (!graphicsDevice) return;
    try {
        graphicsDevice.SetRenderingDevice(graphics.d2dDevice.Get());
    } catch (...) {
        // A throw is logged and swallowed; the caller is not told.
        platform::LogCaughtException(L"CompositionHost::SetRenderingDevice");
    }
}

comp::DesktopWindowTarget CompositionHost::CreateWindowTarget(HWND hwnd) {
    // Null without a compositor or a window, and also when making the target throws.
    if (!compositor || !hwnd) return nullptr;
    try {
        EnableHostBackdropForHwnd(hwnd);
        return compositor.CreateDesktopWindowTarget(hwnd, true);
    } catch (...) {
        platform::LogCaughtException(L"CompositionHost::CreateWindowTarget");
    }
    return nullptr;
}

comp::CompositionDrawingSurface CompositionHost::CreateDrawingSurface(int width, int height) {
    if (!graphicsDevice) return nullptr;
    try {
        return graphicsDevice.CreateDrawingSurface(
            {static_cast<float>(std::max(width, 1)), static_cast<float>(std::max(height, 1))},
            comp::DirectXPixelFormat::B8G8R8A8UIntNormalized, comp::DirectXAlphaMode::Premultiplied);
    } catch (const comp::HResultError& error) {
        ReportDrawFailure(error.code());
    } catch (...) {
        platform::LogCaughtException(L"CompositionHost::CreateDrawingSurface");
        ReportDrawFailure(E_FAIL);
    }
    return nullptr;
}

void CompositionHost::ReportDrawFailure(HRESULT hr) {
    LogMessage(L"Surface draw failed: 0x%08X", static_cast<unsigned>(hr));
    // exchange(true) only sets the flag, so several losses before TakeDeviceLost is called are
    // taken as one. E_FAIL and every other code only log.
    if (hr == kDeviceRemoved || hr == kDeviceReset || hr == kRecreateTarget) deviceLost.exchange(true);
}

bool CompositionHost::Paint(const comp::CompositionDrawingSurface& surface,
                            const std::function<void(ID2D1DeviceContext*)>& painter) {
    // Adapts a painter with no result to PaintChecked by returning S_OK. A throw from it is still
    // caught there.
    return PaintChecked(surface, [&](ID2D1DeviceContext* context) {
        painter(context);
        return S_OK;
    });
}

bool CompositionHost::PaintPixels(const comp::CompositionDrawingSurface& surface, const raster::Image& pixels) {
    if (!surface) return false;
    comp::CompositionDrawingSurface target = surface;
    // Uploads the whole image at once. Unlike PaintChecked, there is no begin/end draw pair and no
    // clearing.
    const HRESULT hr = target.SetPixels(pixels);
    if (FAILED(hr)) ReportDrawFailure(hr);
    return SUCCEEDED(hr);
}

bool CompositionHost::PaintChecked(const comp::CompositionDrawingSurface& surface,
                                   const std::function<HRESULT(ID2D1DeviceContext*)>& painter) {
    if (!surface) return false;
    comp::CompositionDrawingSurface target = surface;
    Microsoft::WRL::ComPtr<ID2D1DeviceContext> context;
    POINT offset = {};
    // Gives a context and the offset of this surface's area within what the context draws to. A
    // failure returns before any EndDraw, since no draw was opened.
    HRESULT hr = target.BeginDrawCleared(&context, &offset);
    if (FAILED(hr)) {
        ReportDrawFailure(hr);
        return false;
    }
    // Lets painters draw in surface coordinates starting at (0, 0). For example, with an offset of
    // (32, 0), a painter's point (5, 5) lands at (37, 5).
    context->SetTransform(D2D1::Matrix3x2F::Translation(static_cast<float>(offset.x), static_cast<float>(offset.y)));
    // A painter that fails or throws still closes the draw, so the surface
    // stays usable, and its failure is reported like any other.
    HRESULT painted = E_FAIL;
    try {
        painted = painter(context.Get());
    } catch (const comp::HResultError& error) {
        // An HResultError that carries a success code still counts as a failure and becomes
        // E_FAIL.
        painted = FAILED(error.code()) ? error.code() : E_FAIL;
    } catch (const std::bad_alloc&) {
        painted = E_OUTOFMEMORY;
    } catch (...) {
        platform::LogCaughtException(L"CompositionHost::PaintChecked");
        painted = E_FAIL;
    }
    // EndDraw runs whenever BeginDraw succeeded. The code reported is the painter's when the
    // painter failed, and EndDraw's otherwise.
    hr = target.EndDraw();
    if (FAILED(painted)) hr = painted;
    if (FAILED(hr)) {
        ReportDrawFailure(hr);
        return false;
    }
    return true;
}

bool CompositionHost::PaintFadeTexture(const comp::CompositionDrawingSurface& surface) {
    // A 16×128 white ramp, with alpha falling from 0.90 at the top to clear at the bottom,
    // matching the 16×128 surface GlassLayer makes for it. PaintPixels uploads at (0, 0) without
    // scaling.
    return PaintPixels(surface, VerticalGradient(128, {{0.0f, White(0.90f)},
                                                       {0.45f, White(0.78f)},
                                                       {0.72f, White(0.36f)},
                                                       {0.88f, White(0.10f)},
                                                       {1.0f, White(0.0f)}}));
}

bool CompositionHost::PaintRimHighlightTexture(const comp::CompositionDrawingSurface& surface) {
    // 64 rows: bright at the top, clear from 12% to 75% of the height (about rows 8 to 48), then
    // rising to an alpha of 0.90 at the bottom.
    return PaintPixels(
        surface,
        VerticalGradient(64, {{0.0f, White(0.55f)}, {0.12f, White(0.0f)}, {0.75f, White(0.0f)}, {1.0f, White(0.90f)}}));
}

bool CompositionHost::PaintEdgeSheenTexture(const comp::CompositionDrawingSurface& surface, const float& a0,
                                            const float& a1, const float& a2) {
    // The top alpha a0 falls through a1 at 6% to clear at 14%, stays clear up to 88%, then rises
    // to a2 in a pale cyan-tinted white. The stop at 0.88 has zero alpha, so the tint shows only
    // as the alpha grows.
    return PaintPixels(surface, VerticalGradient(128, {{0.0f, White(a0)},
                                                       {0.06f, White(a1)},
                                                       {0.14f, White(0.0f)},
                                                       {0.88f, {0.84f, 0.94f, 1.0f, 0.0f}},
                                                       {1.0f, {0.88f, 0.96f, 1.0f, a2}}}));
}

bool CompositionHost::PaintRoundedMaskTexture(const comp::CompositionDrawingSurface& surface, float width, float height,
                                              const float& size, const float& strokeWidth, const float& cornerRadius) {
    // Returns false for a null surface or a size under one pixel before any pixels are allocated.
    if (!surface || width < 1 || height < 1) return false;
    const float s = size, w = strokeWidth, r = cornerRadius;
    // Built as pixels rather than drawn: the dock's first frame needs this
    // mask, and the first drawing on a new device costs more than the frame.
    raster::Image pixels(static_cast<int>(width), static_cast<int>(height));
    // Five strokes, with d running 0, 0.25, ... 1, each thinner and fainter than the last. For w =
    // 10 and d = 0.5: e = 6.1, m = 3.05, radius = r − 1.37 (never below 2), and alpha = 0.24 ·
    // 0.64 ≈ 0.154.
    for (int i = 0; i <= 4; ++i) {
        const float d = 0.25f * static_cast<float>(i);
        const float e = w * (1.0f - 0.78f * d);
        const float m = std::max(e / 2.0f, 0.5f);
        const float radius = std::max(r - 0.45f * m, 2.0f);
        StrokeRoundedSquare(pixels, s, m, radius, e, {{0.0f, 1.0f, 1.0f, 1.0f, 0.24f * (1.0f - 0.72f * d)}}, s);
    }
    return PaintPixels(surface, pixels);
}
