// The drop-down panel's paint per kind, dark glass, at scale 1 and 1.5: the
// panel drawn into an offscreen Direct2D target of its surface size (begin,
// paint, end; no read-back, no compose). Median and p95 of 100 runs, with the
// brushes and formats kept between paints and, for comparison, made anew for
// every paint.
#include <windows.h>
#include <objbase.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "BenchTiming.h"
#include "BenchWifiNetworks.h"
#include "render/GraphicsDevice.h"
#include "topbar/TopBarPopover.h"

using Microsoft::WRL::ComPtr;

namespace {

// Fills the panel's own fields with fixed records, so painting queries nothing on the machine. The
// lunar flag and the hidden tray app are written to `settings` after the view of it is taken.
void FillRecords(TopBarPopover& popover, DockConfig& settings) {
    popover.config = ConfigView(settings);
    popover.volume = 0.62f;
    popover.audioDevices = {{L"a", L"扬声器 (Realtek Audio)", true}, {L"b", L"耳机", false}, {L"c", L"显示器", false}};
    popover.wifi.adapterPresent = true;
    popover.wifi.radioOn = true;
    popover.wifi.networks = bench::NineWifiNetworks();
    popover.bluetooth = {true, true, {{L"耳机", true, true}, {L"键盘", false, true}}};
    popover.batteryPercent = 57;
    popover.batteryLifeSeconds = 7500;
    popover.brightness = {true, 70};
    popover.calendarYear = 2025;
    popover.calendarMonth = 10;
    settings.showLunarCalendar = true;
    for (int i = 0; i < 3; ++i) {
        TrayIconInfo app;
        app.key = L"c:\\apps\\tool" + std::to_wstring(i) + L".exe";
        app.exePath = app.key;
        app.displayName = L"tool" + std::to_wstring(i);
        popover.trayApps.push_back(app);
        // Each icon is a 48x48 buffer of 4-byte pixels, with every pixel's second and fourth byte
        // set to 255, stored under the same key as its tray entry.
        std::vector<uint8_t> pixels(48 * 48 * 4, 0);
        for (size_t p = 0; p < pixels.size(); p += 4) pixels[p + 1] = pixels[p + 3] = 255;
        popover.trayIconCache[app.key] = pixels;
    }
    settings.hiddenTrayApps = {L"c:\\apps\\tool1.exe"};
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    GraphicsDevice graphics;
    ComPtr<ID2D1DeviceContext> context;
    // Any failure here (factories, device or context) ends the run before any kind is measured.
    if (!CreateGraphicsFactories(graphics) || !graphics.Create() ||
        FAILED(graphics.d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context))) {
        std::printf("popover_paint: no graphics device\n");
        return 1;
    }
    DockConfig settings;  // the dock's, which the panels read
    TopBarPopover popover;
    popover.device = &graphics;
    FillRecords(popover, settings);
    const struct {
        PopoverKind kind;
        const char* name;
    } kinds[] = {{PopoverKind::Sound, "sound"},           {PopoverKind::Wifi, "wifi"},
                 {PopoverKind::Bluetooth, "bluetooth"},   {PopoverKind::Battery, "battery"},
                 {PopoverKind::ControlCenter, "control"}, {PopoverKind::Calendar, "calendar"},
                 {PopoverKind::TrayApps, "tray"}};
    // The same popover object serves every scale and kind. Only `scale` and `kind` change, and
    // `UpdateSize` runs after `kind` is set so `width` and `height` fit that kind.
    for (const float scale : {1.0f, 1.5f}) {
        popover.scale = scale;
        for (const auto& entry : kinds) {
            popover.kind = entry.kind;
            popover.UpdateSize();
            // The target's pixel size is the panel's size times the scale, rounded. For example, a
            // width of 300 at scale 1.5 gives 450.
            const UINT w = static_cast<UINT>(std::lround(popover.width * scale));
            const UINT h = static_cast<UINT>(std::lround(popover.height * scale));
            ComPtr<ID2D1Bitmap1> target;
            const auto props =
                D2D1::BitmapProperties1(D2D1_BITMAP_OPTIONS_TARGET,
                                        D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED));
            // If the bitmap cannot be made, that kind is skipped at this scale and prints no line.
            if (FAILED(context->CreateBitmap(D2D1::SizeU(w, h), nullptr, 0, props, &target))) continue;
            context->SetTarget(target.Get());
            double figures[2][2] = {};
            // Pass 0 keeps the palette between paints. Pass 1 resets it before every paint, so
            // brushes and formats are made again inside the timed span. `figures[pass]` holds the
            // median and then the p95.
            for (int fresh = 0; fresh < 2; ++fresh) {
                std::vector<double> runs;
                for (int i = 0; i < 100; ++i) {
                    if (fresh) popover.paintPalette.reset();
                    // Even runs hover id 501 and odd runs hover nothing, so consecutive paints
                    // never see the same hover state.
                    popover.hoverId = (i % 2) ? 0 : 501;  // hover changes as it does under the pointer
                    // `hits` is cleared each run, so every paint starts from the same empty list.
                    popover.hits.clear();
                    // Only BeginDraw through EndDraw is timed. The result of EndDraw is not
                    // checked, and nothing is read back or composed.
                    const double start = bench::NowMs();
                    context->BeginDraw();
                    context->SetTransform(D2D1::Matrix3x2F::Identity());
                    context->Clear(D2D1::ColorF(0, 0, 0, 0));
                    popover.Paint(context.Get(), true);
                    context->EndDraw();
                    runs.push_back(bench::NowMs() - start);
                }
                figures[fresh][0] = bench::Percentile(runs, 0.5);
                figures[fresh][1] = bench::Percentile(runs, 0.95);
            }
            // The target is detached before `target` goes out of scope at the end of this kind.
            context->SetTarget(nullptr);
            std::printf(
                "popover_paint: %-9s %ux%u scale %.1f: kept brushes and formats median %.3f ms p95 %.3f ms; "
                "made per paint median %.3f ms p95 %.3f ms\n",
                entry.name, w, h, static_cast<double>(scale), figures[0][0], figures[0][1], figures[1][0],
                figures[1][1]);
        }
    }
    CoUninitialize();
    return 0;
}
