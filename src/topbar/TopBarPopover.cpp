#include "topbar/TopBarPopover.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "render/CompositionHost.h"
#include "render/GraphicsDevice.h"
#include "topbar/PopoverPlacement.h"
#include "topbar/PopoverSize.h"

namespace {

constexpr wchar_t kClassName[] = L"VantreelTopBarPopover";

int PixelsOf(float dip, float scale) { return static_cast<int>(std::lround(dip * scale)); }

}  // namespace

TopBarPopover::~TopBarPopover() {
    // The owner is half gone by now: nothing the window says while it is
    // destroyed may reach it.
    callbacks = Callbacks();
    visible = false;
    if (Window() && IsWindow(Window())) {
        KillTimer(Window(), kScreenOffTimer);
        KillTimer(Window(), kGraceTimer);
    }
    Destroy();
}

void TopBarPopover::Show(PopoverKind newKind, HMONITOR onMonitor, POINT at, const DockConfig& configuration,
                         float newScale) {
    if (newKind == PopoverKind::None) {
        Hide();
        return;
    }
    try {
        kind = newKind;
        monitor = onMonitor;
        anchor = at;
        config = ConfigView(configuration);
        laidOutFor = LayoutSettingsOf(configuration);
        scale = std::max(newScale, 1.0f);
        hoverId = 0;
        hoverIndex = -1;
        dragSlider = kNoDrag;
        wifiScroll = 0;
        statusLine.clear();
        awaitingAnswer = PanelAwaitsItsReading(kind);
        if (kind == PopoverKind::Calendar) {
            const SYSTEMTIME today = services.localTime();
            calendarYear = today.wYear;
            calendarMonth = today.wMonth;
        }
        EnsureWindow();
        if (!Window() || !Target()) return;
        // A panel that needs no answer to open asks once its frame is out:
        // the worker's reads would race that frame for the same system.
        const bool opensWithAnswers = !AnsweredBefore() && kind != PopoverKind::Calendar;
        if (opensWithAnswers) RefreshData(kind == PopoverKind::Wifi);
        Relayout();
        visible = true;
        shownTick = services.tickCount();
        SetTimer(Window(), kClockTimer, 1000, nullptr);
        clickElsewhere.Arm(Window(), kClickElsewhereMessage);
        AllowSetForegroundWindow(ASFW_ANY);
        // Logged: without the foreground no deactivation comes, and only clickElsewhere closes it.
        const bool foreground = SetForegroundWindow(Window()) != FALSE;
        SetFocus(Window());
        LogMessage(L"Popover: shown (kind %d)%s", static_cast<int>(kind),
                   foreground ? L"" : L", without the foreground");
        if (!opensWithAnswers && RefreshData(kind == PopoverKind::Wifi)) Relayout();
    } catch (const comp::HResultError& error) {
        LogMessage(L"TopBarPopover::Show winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

void TopBarPopover::Hide() {
    if (!visible) return;
    visible = false;
    kind = PopoverKind::None;
    dragSlider = kNoDrag;
    hotspotSwitching = false;
    clickElsewhere.Disarm();
    if (Window() && IsWindow(Window())) {
        if (GetCapture() == Window()) ReleaseCapture();
        KillTimer(Window(), kClockTimer);
        KillTimer(Window(), kWifiTimer);
        KillTimer(Window(), kHotspotTimer);
        KillTimer(Window(), kGraceTimer);
        ShowWindow(Window(), SW_HIDE);
    }
    Content().Clear();
    if (callbacks.onHidden) callbacks.onHidden();
}

void TopBarPopover::UpdateConfig(const DockConfig& configuration, float newScale) {
    const LayoutSettings now = LayoutSettingsOf(configuration);
    const bool calendarChanged = kind == PopoverKind::Calendar && now.showLunarCalendar != laidOutFor.showLunarCalendar;
    const bool tilesChanged =
        kind == PopoverKind::ControlCenter &&
        (now.controlCenterTiles != laidOutFor.controlCenterTiles ||
         now.ccShowBrightness != laidOutFor.ccShowBrightness || now.ccShowVolume != laidOutFor.ccShowVolume);
    config = ConfigView(configuration);
    laidOutFor = now;
    scale = std::max(newScale, 1.0f);
    if (!visible || !Window()) return;
    try {
        if (!calendarChanged && !tilesChanged) {
            Glass().UpdateTint(config->theme, config->glassOpacity, scale);
            Redraw();
            return;
        }
        if (tilesChanged) RefreshData(false);
        Relayout();
    } catch (const comp::HResultError& error) {
        LogMessage(L"TopBarPopover::UpdateConfig winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

void TopBarPopover::EnsureWindow() {
    if (Window() && IsWindow(Window())) {
        // A window made before the host existed still gets its tree.
        if (!Target() && host) BuildTree();
        return;
    }
    Destroy();
    platform::RegisterWindowClass(instance, kClassName, &platform::WindowProcedure<kWindowBinding>);

    // Our compositor presents with UpdateLayeredWindow, which needs the
    // window's own redirection surface: no WS_EX_NOREDIRECTIONBITMAP here.
    CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 320, 260, nullptr, nullptr,
                    instance, this);
    if (Window() && host) BuildTree();
}

void TopBarPopover::BuildTree() {
    // Only a window without a tree gets one: a second glass under the same
    // root would double the shadow and leak the first.
    if (Target()) return;
    try {
        GlassWindow::BuildTree(*host, 9.0f, GlassStyle::Popup);
    } catch (...) {
        // A half-built tree would count as built and keep the panel from
        // ever opening again: the next Show tries once more.
        ReleaseTree();
        throw;
    }
}

bool TopBarPopover::AnsweredBefore() const { return (answeredKinds >> static_cast<int>(kind)) & 1u; }

bool TopBarPopover::RefreshData(bool scanWifi) {
    PopoverReadPlan plan = PlanPopoverReads(kind, *config, scanWifi, hotspotSwitching, monitor);
    plan.userEditCount = userEditCount;
    reader.Ask([reads = services, plan] { return ReadPopoverData(reads, plan); }, Window(), WM_POPOVER_DATA_READY,
               services.startWorker);
    // A panel that has shown its answers once opens at once with them, and
    // the new answer fills it in when it comes.
    // The calendar shows none of the answers.
    const auto wait =
        AnsweredBefore() || kind == PopoverKind::Calendar ? std::chrono::milliseconds(0) : kQuickAnswerWait;
    std::optional<PopoverReading> reading = reader.Take(wait);
    if (reading) Fill(*reading);
    return reading.has_value();
}

void TopBarPopover::Fill(const PopoverReading& reading) {
    const PopoverReadPlan& plan = reading.plan;
    // The kind asked for: an answer that comes once the panel closed still
    // spares its next opening the wait.
    answeredKinds |= 1u << static_cast<int>(plan.kind);
    // Only the newest question's answer is ever taken: one asked in this opening.
    awaitingAnswer = false;
    const bool unedited = plan.userEditCount == userEditCount;
    if (unedited) {
        volume = reading.status.volume;
        muted = reading.status.muted;
    }
    volumeAvailable = reading.status.volumeAvailable;
    batteryPercent = reading.status.batteryPercent;
    acOnline = reading.status.acOnline;
    batteryLifeSeconds = reading.status.batteryLifeSeconds;
    if (plan.audioDevices) audioDevices = reading.audioDevices;
    if (plan.wifi) wifi = reading.wifi;
    if (plan.bluetooth) bluetooth = reading.bluetooth;
    if (!unedited) return;
    if (plan.powerMode) powerMode = reading.powerMode;
    if (plan.hotspot && !hotspotSwitching) hotspot = reading.hotspot;
    if (plan.tileStates) {
        keepAwake = reading.keepAwake;
        desktopIconsVisible = reading.desktopIconsVisible;
    }
    if (plan.brightness) brightness = reading.brightness;
    if (plan.trayApps) trayApps = reading.trayApps;
}

void TopBarPopover::UpdateSize() {
    PopoverContentCounts counts;
    counts.audioDevices = audioDevices.size();
    counts.ethernetRow = wifi.ethernetConnected;
    counts.statusLine = !statusLine.empty();
    counts.wifiRadioOn = wifi.radioOn;
    counts.wifiNetworks = wifi.networks.size();
    counts.bluetoothDevices = bluetooth.devices.size();
    counts.controlCenterTiles = config->controlCenterTiles.size();
    counts.ccShowBrightness = config->ccShowBrightness;
    counts.ccShowVolume = config->ccShowVolume;
    counts.showLunarCalendar = config->showLunarCalendar;
    counts.trayApps = trayApps.size();
    const PopoverSize size = PopoverPanelSize(kind, counts);
    width = size.width;
    height = size.height;
}

RECT TopBarPopover::ArrangeGlass() {
    HMONITOR shownOn = monitor ? monitor : MonitorFromPoint(anchor, MONITOR_DEFAULTTONEAREST);
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(shownOn, &info)) {
        info.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    const PopoverPlacement place = PlacePopover(width, height, scale, info.rcMonitor, anchor);
    Glass().UpdateTint(config->theme, config->glassOpacity, scale);
    Glass().SetBounds(static_cast<float>(place.pad), static_cast<float>(place.pad),
                      static_cast<float>(place.panelWidth), static_cast<float>(place.panelHeight), 16.0f * scale);
    return place.window;
}

void TopBarPopover::ShowAt(const RECT& rect) {
    // The frame goes out before the window shows, so a reopened panel never
    // flashes the pixels of its previous opening.
    Present();
    SetWindowPos(Window(), HWND_TOPMOST, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_SHOWWINDOW);
}

void TopBarPopover::Place() {
    if (!Window()) return;
    ShowAt(ArrangeGlass());
}

void TopBarPopover::Relayout() {
    UpdateSize();
    const RECT rect = ArrangeGlass();
    Redraw();
    ShowAt(rect);
}

void TopBarPopover::Present() {
    if (host && host->compositor) host->compositor.Commit();
}

void TopBarPopover::PaintWithKeptTexts() {
    const bool dark = Glass().dark;
    SYSTEMTIME now = {};
    if (services.localTime) {
        now = services.localTime();
    } else {
        GetLocalTime(&now);
    }
    const std::optional<PopoverFrameKey> key = PopoverFrameKeyFor(*this, dark, now);
    PopoverKeptFrame& kept = keptFrames[static_cast<size_t>(kind) % keptFrames.size()];
    raster::Image frame;
    std::vector<PopoverTextRun> ticking;
    if (key && key == kept.key) {
        // Nothing but the ticking texts can differ from the kept frame.
        frame = kept.pixels;
        hits = kept.hits;
        volumeTrack = kept.volumeTrack;
        brightnessTrack = kept.brightnessTrack;
        ticking = kept.ticking;
        if (kind == PopoverKind::Calendar && !ticking.empty()) ticking.front().text = CalendarClockText(now);
    } else {
        std::vector<PopoverTextRun> runs;
        textRuns = &runs;
        tickingRuns = &ticking;
        const bool painted = host->Paint(Content().surface, [&](ID2D1DeviceContext* context) { Paint(context, dark); });
        textRuns = nullptr;
        tickingRuns = nullptr;
        if (!painted) return;
        frame = Content().surface.Pixels();
        raster::Rect placed;
        if (!PlacePopoverTextRuns(*host, scale, frame, runs, placed)) return;
        if (key) {
            kept = {key, frame, hits, volumeTrack, brightnessTrack, ticking, {}};
            for (const PopoverTextRun& run : ticking) kept.formats.emplace_back(run.format);
        }
        surfaceFrameKey.reset();
    }
    raster::Rect changed;
    if (!PlacePopoverTickingTexts(*host, device->dwriteFactory.Get(), scale, frame, ticking, changed)) return;
    // A surface that shows this frame already changes only where the ticking
    // texts fall: the compositor redraws just that.
    HRESULT hr = S_OK;
    if (!key || key != surfaceFrameKey) {
        hr = Content().surface.SetPixels(frame);
    } else if (!changed.IsEmpty()) {
        hr = Content().surface.SetPixelsIn(frame, RECT{changed.x, changed.y, changed.Right(), changed.Bottom()});
    }
    surfaceFrameKey = SUCCEEDED(hr) ? key : std::nullopt;
    if (FAILED(hr)) host->ReportDrawFailure(hr);
}

void TopBarPopover::Redraw() {
    if (!host || !device || !Content().sprite || kind == PopoverKind::None) return;
    try {
        hits.clear();
        const int w = std::max(PixelsOf(width, scale), 32);
        const int h = std::max(PixelsOf(height, scale), 32);
        const SurfaceFit fit = Content().Fit(*host, w, h);
        if (fit == SurfaceFit::Failed) return;
        if (fit == SurfaceFit::MadeAnew) surfaceFrameKey.reset();
        if (device->d2dFactory && device->dwriteFactory) PaintWithKeptTexts();
        Content().sprite.Offset({kMarginDip * scale, kMarginDip * scale, 0.0f});
        Content().sprite.Size({static_cast<float>(w), static_cast<float>(h)});
    } catch (const comp::HResultError& error) {
        LogMessage(L"TopBarPopover::Redraw winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}
