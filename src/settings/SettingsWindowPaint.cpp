// The settings window's pages on screen: the page kept for the current state
// shown again, or drawn (by SettingsPages) into the canvas and kept; the pages
// painted ahead while no window is open.
#include "settings/SettingsWindow.h"

#include <algorithm>
#include <cmath>

#include "platform/ExceptionGuard.h"
#include "platform/Log.h"
#include "render/GlassTheme.h"
#include "render/GraphicsDevice.h"
#include "settings/SettingsPaintKit.h"
#include "settings/SettingsWindowMetrics.h"

using settings_metrics::DipsOf;
using settings_metrics::kMinHeight;
using settings_metrics::kMinWidth;
using settings_metrics::RoundAway;
using settings_metrics::ScaleForDpi;

void SettingsWindow::ReleaseTarget() {
    logos.Release();
    keptKit.reset();
    canvas.Reset();
}

bool SettingsWindow::EnsureTarget(UINT dpi, UINT width, UINT height) {
    // The window's paint goes over a page begun ahead on the same canvas.
    warmPart = 0;
    if (graphics && canvas.Fits(*graphics, width, height, static_cast<float>(dpi))) return true;
    // The logos and brushes were made for the canvas that goes.
    ReleaseTarget();
    if (!graphics || !hwnd) return false;
    return canvas.Ensure(*graphics, width, height, static_cast<float>(dpi));
}

SettingsPageState SettingsWindow::CurrentPageState(UINT width, UINT height, UINT dpi) const {
    SettingsPageState state;
    state.shown = Config();
    state.trayAppsHidden = TrayAppsHidden();
    state.section = section;
    // Only sections, theme segments and buttons show a hover, and a selected
    // section or segment shows none.
    const bool shown = (hoverId == kHitSection && hoverIndex != section) ||
                       (hoverId == kHitTheme && hoverIndex != config->theme) || hoverId == kHitRestoreDefaults ||
                       hoverId == kHitToggleTaskbar || hoverId == kHitRestoreTray;
    state.hoverId = shown ? hoverId : 0;
    state.hoverIndex = shown ? hoverIndex : 0;
    state.saveFailed = saveFailed;
    state.saveRefusal = saveRefusal;
    state.saveNotice = saveNotice;
    state.dark = IsDarkGlass(config->theme);
    state.width = width;
    state.height = height;
    state.dpi = dpi;
    return state;
}

void SettingsWindow::Paint(HDC dc) {
    IDWriteFactory* dwrite = graphics ? graphics->dwriteFactory.Get() : nullptr;
    if (!hwnd || !dwrite) return;
    UINT dpi = GetDpiForWindow(hwnd);
    if (dpi == 0) dpi = 96;
    RECT client = {};
    GetClientRect(hwnd, &client);
    const UINT width = static_cast<UINT>(std::max<LONG>(client.right, 1));
    const UINT height = static_cast<UINT>(std::max<LONG>(client.bottom, 1));
    scale = ScaleForDpi(dpi);
    logicalWidth = std::max(DipsOf(width, dpi), kMinWidth);
    logicalHeight = std::max(DipsOf(height, dpi), kMinHeight);

    const SettingsPageState state = CurrentPageState(width, height, dpi);
    if (const auto* page = pages.Find(state)) {
        shownRecord = page->extra;
        painted_pictures::Show(dc, page->pixels, width, height);
        failedPaints = 0;
        LogPaintedSection();
        return;
    }

    if (!EnsureTarget(dpi, width, height)) {
        PaintFailed(L"no render target", E_FAIL);
        return;
    }
    if (graphics->wicFactory) logos.Ensure(Module(), canvas.Target(), graphics->wicFactory.Get(), scale);
    shownRecord = {};
    const bool dark = IsDarkGlass(config->theme);
    if (!keptKit || keptKit->dark != dark) {
        keptKit = std::make_unique<SettingsPaintKit>();
        BuildPaintKit(*keptKit, canvas.Target(), dwrite, dark, true);
    }
    keptKit->FitPage(logicalWidth, logicalHeight);
    drawing = true;
    canvas.Begin();
    canvas.Target()->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    std::vector<uint32_t> pixels;
    try {
        SettingsPages(*keptKit, state, logos, shownRecord).DrawAll();
    } catch (...) {
        drawing = false;
        canvas.End(pixels);
        PaintFailed(L"drawing threw", E_UNEXPECTED);
        throw;
    }
    drawing = false;
    const HRESULT hr = canvas.End(pixels);
    if (FAILED(hr)) {
        ReleaseTarget();
        PaintFailed(L"EndDraw", hr);
        return;
    }
    failedPaints = 0;
    painted_pictures::Show(dc, pixels, width, height);
    LogPaintedSection();
    // A step of a drag or a hover is seldom seen again: kept, it would only
    // push out the pages that are.
    if (dragSlider == 0 && state.hoverId == 0) pages.Keep(state, shownRecord, std::move(pixels), width, height);
}

// Clicks hit what the last paint recorded: the log says when a page shown
// anew can take them.
void SettingsWindow::LogPaintedSection() {
    if (section == loggedSection) return;
    loggedSection = section;
    LogMessage(L"Settings page %d painted", static_cast<int>(section));
}

// The window is validated whatever the paint did, so a failed one would leave
// it unpainted until something else invalidated it: it is tried again, a few
// times, with a new target.
void SettingsWindow::PaintFailed(const wchar_t* what, HRESULT hr) {
    LogMessage(L"Settings window paint failed (%s): 0x%08X", what, static_cast<unsigned>(hr));
    if (++failedPaints <= kPaintRetries) Invalidate();
}

bool SettingsWindow::WarmNextPage(GraphicsDevice* device, const DockConfig* live) {
    if (hwnd || drawing) {
        // The window paints on the canvas: a page begun ahead begins again.
        warmPart = 0;
        return false;
    }
    if (live) config = ConfigView(*live);
    // What the window would open with; pages painted for other settings
    // (changed since, or in the window) are painted again.
    shownAutoStart = autoStartKnown ? lastAutoStart : config->autoStart;
    if (const DockConfig now = Config();
        !(now == warmedFor) || IsDarkGlass(now.theme) != warmedDark || TrayAppsHidden() != warmedTrayAppsHidden) {
        warmedFor = now;
        warmedDark = IsDarkGlass(now.theme);
        warmedTrayAppsHidden = TrayAppsHidden();
        warmedPages = 0;
        warmPart = 0;
    }
    if (warmedPages >= 5) return false;
    IDWriteFactory* dwrite = device ? device->dwriteFactory.Get() : nullptr;
    IWICImagingFactory* imaging = device ? device->wicFactory.Get() : nullptr;
    if (!dwrite || !imaging || !device->d2dDevice) {
        warmedPages = 5;
        return false;
    }
    // The size and scale a window opened now would have.
    const UINT dpi = GetDpiForSystem();
    const float pageScale = ScaleForDpi(dpi);
    const UINT width = static_cast<UINT>(RoundAway(pageScale * logicalWidth));
    const UINT height = static_cast<UINT>(RoundAway(pageScale * logicalHeight));
    // A canvas made anew holds none of the parts drawn before, and may stand
    // on a device made anew, where the logos of the old one cannot be drawn.
    if (!canvas.Fits(*device, width, height, static_cast<float>(dpi))) {
        warmPart = 0;
        logos.Release();
    }
    if (!canvas.Ensure(*device, width, height, static_cast<float>(dpi))) {
        warmPart = 0;
        return ++warmedPages < 5;
    }
    // The logos (a decode each) are made once for all the pages, in a call of
    // their own; a logo that cannot be made is not tried again for them.
    if (!logos.MadeFor(pageScale)) {
        logos.Ensure(Module(), canvas.Target(), imaging, pageScale);
        return true;
    }
    // The page as a window opened on it would show it, unhovered.
    SettingsPageState state = CurrentPageState(width, height, dpi);
    state.section = warmedPages;
    state.hoverId = 0;
    state.hoverIndex = 0;
    if (warmPart == 0) {
        canvas.Begin();
        warmKit = std::make_unique<SettingsPaintKit>();
        BuildPaintKit(*warmKit, canvas.Target(), dwrite, IsDarkGlass(config->theme), true);
        warmKit->FitPage(std::max(DipsOf(width, dpi), kMinWidth), std::max(DipsOf(height, dpi), kMinHeight));
        warmRecord = {};
    } else {
        canvas.Resume();
    }
    drawing = true;
    canvas.Target()->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    bool failed = false;
    try {
        SettingsPages(*warmKit, state, logos, warmRecord).DrawPart(warmPart);
    } catch (...) {
        platform::LogCaughtException(L"SettingsWindow::WarmNextPage");
        failed = true;
    }
    drawing = false;
    std::vector<uint32_t> pixels;
    const bool last = ++warmPart == SettingsPages::kParts;
    const HRESULT ended = last ? canvas.End(pixels) : canvas.Pause();
    // A page that failed is left to the window.
    if (last || failed || FAILED(ended)) {
        if (last && !failed && !pixels.empty()) {
            pages.Keep(state, warmRecord, std::move(pixels), width, height);
        }
        warmPart = 0;
        warmKit.reset();
        ++warmedPages;
    }
    // The pages are kept as pixels; the canvas would only hold its device.
    if (warmedPages >= 5) {
        logos.Release();
        canvas.Reset();
    }
    return warmedPages < 5;
}
