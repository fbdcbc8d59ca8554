// The drawing side of the dock: one frame's steps, the layout applied to the
// visuals and the input window, icons into item visuals, the shared surfaces,
// the hover label, auto-hide, monitor metrics and device recovery.
#include "dock/DockWindow.h"
#include "platform/ExceptionGuard.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <unordered_map>
#include <utility>

#include "platform/Log.h"
#include "app/StartupLog.h"
#include "dock/DockInputRect.h"
#include "dock/DockVisualPlacement.h"
#include "render/GradientPixels.h"

namespace {

// A spring counts as settled once it is within 0.002 of its target and moves slower than 0.02;
// going past either bound keeps frames coming.
constexpr float kSettleDistance = 0.002f;
constexpr float kSettleVelocity = 0.02f;
constexpr float kLabelFadeRate = 18.0f;

bool SpringUnsettled(const Spring& spring) {
    return std::fabs(spring.target - spring.value) > kSettleDistance || std::fabs(spring.velocity) > kSettleVelocity;
}

using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

// The GetDpiForMonitor entry point is looked up in shcore.dll only on the first call, through a
// static initialiser. Type 0 asks for the effective DPI. When that lookup or call fails, the
// system DPI is used instead, and 96 when even that reads 0.
UINT EffectiveDpi(HMONITOR monitor) {
    static GetDpiForMonitorFn getDpi = [] {
        HMODULE shcore = LoadLibraryW(L"shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 0, y = 0;
    // A call that succeeds but reports 0 still falls back, so the scale derived from the result is
    // never 0.
    if (getDpi && SUCCEEDED(getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) && x != 0) return x;
    UINT system = GetDpiForSystem();
    return system != 0 ? system : 96;
}

}  // namespace

// True while any spring, a drag, the launcher's animation, a bounce or the label's fade is
// unfinished.
bool DockWindow::AnythingMoving() const {
    if (SpringUnsettled(magnifySpring) || SpringUnsettled(hideSpring)) return true;
    if (press.dragging || allApps.IsAnimating()) return true;
    if (AnyLaunchBounceActive(bounces)) return true;
    // The label counts as moving until its fade comes within 0.01 of the 0 or 1 that LabelTarget
    // asks for. With a target of 1, a fade of 0.985 still moves.
    return LabelTarget() > 0.5f ? label.fade < 0.99f : label.fade > 0.01f;
}

// The frame loop keeps ticking while a frame was requested, icons are stale or anything moves.
// After shutdown this always returns false.
bool DockWindow::IsAnimating() { return !shutDown && (dirty || icons.stale || AnythingMoving()); }

float DockWindow::LabelTarget() const {
    if (press.unpinIntent) return 1.0f;
    // An unpin intent wins even during a drag. A hover index outside the item list, such as one
    // left after items were removed, shows no label.
    if (press.dragging || hoverIndex < 0 || hoverIndex >= static_cast<int>(model.items.size())) return 0.0f;
    const DockItem& item = model.items[hoverIndex];
    return item.kind != DockItemKind::Separator && !item.label.empty() ? 1.0f : 0.0f;
}

void DockWindow::Tick(float dt) {
    if (shutDown) return;
    try {
        // Cleared first, so a frame requested during this tick asks for another.
        dirty = false;
        // A window-list refresh may have moved the pressed item.
        if (press.pressed) press.Resolve(model);
        // The springs, bounces and fade step before the layout, so ApplyLayout reads this frame's
        // values.
        magnifySpring.Step(dt);
        hideSpring.Step(dt);
        if (allApps.IsAnimating()) allApps.Tick(dt);
        StepLaunchBounces(bounces, dt);
        label.fade = ExpApproach(label.fade, LabelTarget(), kLabelFadeRate, dt);
        // A change waiting to be shown goes first: its frame looks nothing up.
        if (!icons.rebuildPending) icons.FetchStale(model.items, IconPixelSize(), Config().useMacIcons);
        // After a device loss the visuals are rebuilt against the new surfaces. Otherwise a
        // pending rebuild runs with the Later lookup, so this frame does not wait for icons.
        if (CheckDevice()) {
            RebuildVisuals();
        } else if (icons.rebuildPending) {
            RebuildVisuals(IconLookup::Later);
        }
        ApplyLayout();
        // Presented now rather than from the posted commit, which would come
        // after whatever paints are waiting (MainLoop.h).
        if (composition.compositor) composition.compositor.Commit();
        // Asked after this frame's steps and with the dirty flag cleared, so the rest is logged
        // only once nothing else is due.
        if (!IsAnimating()) {
            // What holds it where it rests: a dock that rests opened for a drop
            // or magnified under the pointer is not the dock at rest.
            restLog.Say(inputWindow, dropIndex >= 0   ? L"a drop"
                                     : press.dragging ? L"a drag"
                                     : hovering       ? L"the pointer"
                                                      : L"nothing");
        }
    } catch (...) {
        // An exception drops the rest of this frame but leaves the loop running.
        platform::LogCaughtException(L"DockWindow::Tick");
    }
}

DockLayoutInput DockWindow::BuildLayoutInput() const {
    DockLayoutInput input;
    input.kinds.reserve(model.items.size());
    for (const auto& item : model.items) input.kinds.push_back(static_cast<int32_t>(item.kind));
    input.screenWidth = screenWidth;
    input.bandHeight = bandHeight;
    input.iconSize = Config().iconSize;
    input.bottomMargin = static_cast<float>(Config().bottomMargin);
    // The row may span the screen less 64, but never less than 280: a width of 1280 gives 1216,
    // and a width of 300 gives 280.
    input.maxWidth = std::max(screenWidth - 64.0f, 280.0f);
    input.magnifyEnabled = Config().magnifyEnabled;
    input.magnifyScale = Config().magnifyScale;
    input.magnifySigma = Config().magnifySigma;
    // Hovering stays true while the magnification is still above 0.005, so the row shrinks back
    // smoothly after the pointer has left.
    input.hovering = hovering || magnifySpring.value > 0.005f;
    input.cursorX = cursorX;
    input.magnifyAmount = magnifySpring.value;
    input.dragIndex = press.dragging ? press.index : -1;
    input.dragOffsetY = press.dragOffsetY;
    input.dropIndex = dropIndex;
    if (input.dragIndex >= 0) {
        POINT cursor;
        // The dragged icon follows the live cursor, turned into visual-window client pixels and
        // divided by the scale: at 1.5, client x 300 gives 200. When GetCursorPos fails, dragX
        // keeps its default.
        if (GetCursorPos(&cursor)) {
            ScreenToClient(visualWindow, &cursor);
            input.dragX = static_cast<float>(cursor.x) / scale;
        }
    }
    return input;
}

void DockWindow::ApplyLayout() {
    layout = ComputeDockLayout(BuildLayoutInput());
    // Runs straight after the layout, because the items may have moved under a pointer that did
    // not.
    HitTestStillPointer();
    // Clamped because the spring can overshoot past 0 or 1.
    float p = std::clamp(hideSpring.value, 0.0f, 1.0f);

    DockPlacementInput placement;
    placement.hideProgress = p;
    placement.scale = scale;
    placement.bottomMargin = static_cast<float>(Config().bottomMargin);
    DockGlassPlacement glassPlace =
        PlaceDockVisuals(layout, model.items, icons.visuals, bounces, placement, icons.root);
    glass.SetBounds(glassPlace.x, glassPlace.y, glassPlace.width, glassPlace.height, glassPlace.cornerRadius);
    if (glass.root) glass.root.Opacity(glassPlace.opacity);

    DrawOverlay(hoverIndex, layout);
    // The label vanishes once the dock is more than a quarter of the way hidden.
    if (p > 0.25f && label.root) label.root.Opacity(0.0f);

    if (!inputWindow) return;
    DockInputRectInput rectInput;
    rectInput.layoutX = layout.x;
    rectInput.layoutY = layout.y;
    rectInput.layoutWidth = layout.width;
    rectInput.layoutHeight = layout.height;
    rectInput.iconSize = Config().iconSize;
    rectInput.scale = scale;
    rectInput.originX = originX;
    rectInput.originY = originY;
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    HMONITOR target = monitor ? monitor : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    if (GetMonitorInfoW(target, &info)) rectInput.monitor = info.rcMonitor;
    // The rect is treated as hidden only while hiding is the target and the dock is over 65% gone.
    // A dock coming back gets its full rect at once.
    rectInput.hidden = hideSpring.target > 0.5f && p > 0.65f;
    rectInput.reaching = hovering || press.dragging;
    rectInput.revealed = revealed;
    RECT next = ComputeDockInputRect(rectInput);
    // Small differences are ignored, so the rect does not jitter between frames.
    if (!InputRectNearlyEqual(next, inputRect)) inputRect = next;
    // A press holds the capture, so the window gets the pointer wherever it
    // is. Moving a topmost window costs milliseconds, and a drag over a
    // magnified row would pay it at every step: it follows once the press ends.
    if (press.pressed && GetCapture() == inputWindow) return;
    // The placed rect is compared, not the wanted one. After a press ends, the next call moves the
    // window to the rect that was held back.
    if (EqualRect(&inputRect, &placedInputRect)) return;
    placedInputRect = inputRect;
    const RECT& r = placedInputRect;
    SetWindowPos(inputWindow, HWND_TOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
    taskbar.hider.zOrderAnchor = inputWindow;
    taskbar.hider.UpdateEdgeGuard();
}

int DockWindow::IconPixelSize() const {
    // Example: iconSize 48, magnifyScale 2 and scale 1.25 give 120. Sizes of 64, 2 and 1.5 give
    // 192, which is clamped to 128.
    return std::clamp(static_cast<int>(std::lround(Config().iconSize * Config().magnifyScale * scale)), 48, 128);
}

void DockWindow::DrawOverlay(int hoverItem, const DockLayoutResult& result) {
    if (!label.root) return;
    // Taking the smaller count keeps the indices valid when the layout and the model differ in
    // length.
    const int count = static_cast<int>(std::min(result.items.size(), model.items.size()));
    std::wstring text;
    int item = -1;
    if (press.unpinIntent && press.index >= 0 && press.index < count) {
        text = L"\u677E\u5F00\u5373\u53EF\u53D6\u6D88\u56FA\u5B9A";  // "release to unpin"
        item = press.index;
    } else if (hoverItem >= 0 && hoverItem < count && !press.dragging &&
               model.items[hoverItem].kind != DockItemKind::Separator) {
        text = model.items[hoverItem].label;
        item = hoverItem;
    }
    // With no text, the label keeps its last content while its opacity fades, so a fade-out still
    // shows what it showed.
    if (!text.empty() && item >= 0) label.Show(text, result.items[item], screenWidth, scale, glass.dark);
    label.root.Opacity(label.fade);
}

void DockWindow::UpdateAutoHide() {
    // Hiding applies only when the option is on and a maximized foreground window overlaps.
    bool applies = Config().hideDockOnFullscreen && fullscreenOverlap;
    if (!applies) {
        revealed = false;
        if (inputWindow) KillTimer(inputWindow, kRevealTimer);
    }
    bool keepShown = revealed || hovering || press.dragging || menuOpen || allApps.IsVisible();
    float target = (applies && !keepShown) ? 1.0f : 0.0f;
    // A target within 0.01 of the current one changes nothing and requests no frame.
    if (std::fabs(target - hideSpring.target) <= 0.01f) return;
    hideSpring.target = target;
    // On hiding, the hover and magnification are dropped, so the row collapses as it slides away.
    if (target > 0.5f) {
        hovering = false;
        magnifySpring.target = 0.0f;
        hoverIndex = -1;
    }
    RequestFrame();
}

void DockWindow::UpdateFullscreenWatch() {
    if (!inputWindow) return;
    // The foreground is polled every 350 ms while the option is on. Turning it off also ends any
    // reveal.
    if (Config().hideDockOnFullscreen) {
        SetTimer(inputWindow, kFullscreenTimer, 350, nullptr);
    } else {
        KillTimer(inputWindow, kFullscreenTimer);
        revealed = false;
    }
}

// Example: a 2560×1440 monitor at 144 DPI gives scale 1.5, a width of 1706.67, a band height of
// min(960, 210) = 210 and a pixel height of 315. The band sits 315 pixels above the monitor's
// bottom. If GetMonitorInfoW fails, the DPI and scale are already updated but the sizes and origin
// are not.
void DockWindow::UpdateMonitorMetrics() {
    if (!monitor) monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    dpi = EffectiveDpi(monitor);
    scale = static_cast<float>(dpi) / 96.0f;
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(monitor, &info)) return;
    const RECT& m = info.rcMonitor;
    float widthPx = static_cast<float>(m.right - m.left);
    float heightPx = static_cast<float>(m.bottom - m.top);
    screenWidth = widthPx / scale;
    bandHeight = std::min(heightPx / scale, 210.0f);
    int ph = static_cast<int>(std::lround(bandHeight * scale));
    originX = m.left;
    originY = m.bottom - ph;
    if (visualWindow) {
        SetWindowPos(visualWindow, HWND_TOPMOST, originX, originY, m.right - m.left, ph, SWP_NOACTIVATE);
    }
}

bool DockWindow::CheckDevice() {
    // Does nothing unless the composition reports a lost device. A failed recreation returns false
    // and skips the rest of the recovery.
    if (!composition.TakeDeviceLost()) return false;
    if (!graphics.Create()) return false;
    // Set first, so the caches, shared surfaces, tint, top bar and launcher that follow are
    // rebuilt against the new device.
    composition.SetRenderingDevice(graphics);
    iconLoader.ClearMemoryCaches();
    icons.CreateSharedSurfaces(scale);
    glass.UpdateTint(Config().theme, Config().glassOpacity, scale);
    topBar.RecoverDevice();
    allApps.HandleDeviceLost();
    icons.EmptyKeys();
    // The label's surface belongs to the lost device: an empty text redraws it.
    label.text.clear();
    label.surfaces.Clear();
    LogMessage(L"Rendering device recreated");
    return true;
}
