// The settings window as a window: its class and frame, the messages it takes
// and where each goes (painting to SettingsWindowPaint.cpp, what a click or a
// drag asks of the owner to SettingsController.cpp), and the frame's colours.
#include "settings/SettingsWindow.h"

#include <dwmapi.h>

#include <cmath>

#include "platform/WindowBase.h"
#include "settings/SettingsControls.h"
#include "settings/SettingsPaintKit.h"
#include "settings/SettingsWindowMetrics.h"
#include "render/GlassTheme.h"

using settings_metrics::RoundAway;
using settings_metrics::ScaleForDpi;

namespace {

constexpr wchar_t kClassName[] = L"VantreelSettingsWindow";
constexpr wchar_t kTitle[] = L"Vantreel 偏好设置";
// There is no thick frame and no maximize box, so the user cannot resize the window away from the
// size that Open computes.
constexpr DWORD kWindowStyle = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kAppIconResource = 101;

// Window attributes of newer systems (public documentation values).
constexpr DWORD kDwmUseImmersiveDarkMode = 20;
constexpr DWORD kDwmWindowCornerPreference = 33;
constexpr DWORD kDwmCaptionColor = 35;
constexpr DWORD kDwmCornerRound = 2;
// The caption colour is chosen by the same dark flag as the immersive dark mode, so the caption
// and the frame agree.
constexpr COLORREF kCaptionDark = 0x00211A18;
constexpr COLORREF kCaptionLight = 0x00F7F3F1;

}  // namespace

SettingsWindow::SettingsWindow() = default;

// Close already releases the target before it destroys the window, and WM_NCDESTROY releases it
// too, so ReleaseTarget has to tolerate being called again.
SettingsWindow::~SettingsWindow() {
    Close();
    ReleaseTarget();
}

void SettingsWindow::Open(HINSTANCE instance, GraphicsDevice* graphicsDevice, const DockConfig& live,
                          Callbacks newCallbacks) {
    hInstance = instance;
    graphics = graphicsDevice;
    // The row shows what the system will do at logon, not the stored flag; the
    // system takes long to say, so the window opens with what it said last
    // (the stored flag before it ever said) and the answer follows.
    const bool open = hwnd && IsWindow(hwnd);
    // Only a new window resets the shown auto-start state and the notice; raising an open one
    // keeps both, so a notice lasts as long as the window does.
    if (!open) shownAutoStart = autoStartKnown ? lastAutoStart : live.autoStart;
    if (!open) saveNotice.clear();
    config = ConfigView(live);
    callbacks = std::move(newCallbacks);

    // Raising an open window asks the system about auto-start again and reapplies the frame
    // colours, because the theme may have changed since it opened.
    if (open) {
        AskAutoStart();
        ApplyDwmLook();
        ShowWindow(hwnd, SW_SHOWNORMAL);
        SetForegroundWindow(hwnd);
        if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }

    // The class keeps its icons for the life of the process, so they are
    // loaded only for the one registration that takes them.
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // Success here means an earlier Open already registered the class, so registration and the
    // icon loads are skipped.
    if (!GetClassInfoExW(hInstance, kClassName, &wc)) {
        wc.lpfnWndProc = &platform::WindowProcedure<kWindowBinding>;
        wc.hInstance = hInstance;
        wc.hIcon =
            static_cast<HICON>(LoadImageW(hInstance, MAKEINTRESOURCEW(kAppIconResource), IMAGE_ICON,
                                          GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
        wc.hIconSm = static_cast<HICON>(LoadImageW(hInstance, MAKEINTRESOURCEW(kAppIconResource), IMAGE_ICON,
                                                   GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                   LR_DEFAULTCOLOR));
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = kClassName;
        // If registration fails, no class owns the icons, so they are destroyed here;
        // CreateWindowExW below then fails and Open returns.
        if (!platform::RegisterWindowClass(wc)) {
            if (wc.hIcon) DestroyIcon(wc.hIcon);
            if (wc.hIconSm) DestroyIcon(wc.hIconSm);
        }
    }

    // The window is sized by the system DPI. For example, at a scale of 1.5 the logical 680 by 540
    // becomes a client of 1020 by 810 pixels, and the frame is then added around it.
    UINT dpi = GetDpiForSystem();
    scale = ScaleForDpi(dpi);
    RECT frame = {0, 0, RoundAway(scale * logicalWidth), RoundAway(scale * logicalHeight)};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, dpi);
    int w = frame.right - frame.left;
    int h = frame.bottom - frame.top;
    // If the work-area query fails, the whole screen stands in for it.
    RECT work = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // This centres the window in the work area. For example, a 1920-wide area and a 1036-wide
    // window give x = 442.
    int x = work.left + (work.right - work.left - w) / 2;
    int y = work.top + (work.bottom - work.top - h) / 2;

    // Hover and drag are reset before creation because creating and showing the window can already
    // paint and take mouse messages; loggedSection at -1 makes the first painted page get logged.
    hoverId = 0;
    hoverIndex = 0;
    dragSlider = 0;
    loggedSection = -1;
    // `this` is passed as the creation parameter so the window procedure can bind the handle to
    // this instance through kWindowBinding.
    HWND created = CreateWindowExW(0, kClassName, kTitle, kWindowStyle, x, y, w, h, nullptr, nullptr, hInstance, this);
    if (!created) return;
    hwnd = created;
    AskAutoStart();
    ApplyDwmLook();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    UpdateWindow(hwnd);
}

void SettingsWindow::Close() {
    ReleaseTarget();
    HWND window = hwnd;
    hwnd = nullptr;
    if (window && IsWindow(window)) DestroyWindow(window);
}

const platform::WindowBinding<SettingsWindow> SettingsWindow::kWindowBinding{
    L"SettingsWindow::HandleMessage", &SettingsWindow::hwnd, platform::MessageHandler<&SettingsWindow::HandleMessage>};

LRESULT SettingsWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler that throws leaves the message to the default procedure (the
    // window base logs it), which also validates a window whose paint failed.
    auto pointX = [&] { return static_cast<float>(static_cast<short>(LOWORD(lParam))) / scale; };
    auto pointY = [&] { return static_cast<float>(static_cast<short>(HIWORD(lParam))) / scale; };
    switch (message) {
        case WM_SIZE:
            Invalidate();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            Paint(dc);
            EndPaint(window, &ps);
            return 0;
        }
        // Returning 1 skips erasing, because the paint covers the whole client.
        case WM_ERASEBKGND:
            return 1;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_ESCAPE) {
                Close();
                return 0;
            }
            break;
        case WM_MOUSEMOVE: {
            // Leave tracking is requested once per entry; WM_MOUSELEAVE clears the flag so the
            // next move requests it again.
            if (!trackingMouse) {
                TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE, window, 0};
                TrackMouseEvent(&track);
                trackingMouse = true;
            }
            // While a slider is dragged, only x matters and the hover state stays frozen.
            if (dragSlider != 0) {
                DragSlider(pointX());
                return 0;
            }
            const HitItem* item = HitTest(pointX(), pointY());
            int32_t id = item ? item->id : 0;
            int32_t index = item ? item->index : 0;
            if (id != hoverId || index != hoverIndex) {
                hoverId = id;
                hoverIndex = index;
                Invalidate();
            }
            return 0;
        }
        case WM_LBUTTONDOWN: {
            const HitItem* item = HitTest(pointX(), pointY());
            // A press starts a drag only on a slider that takes input; any other item acts on
            // release. Capture keeps the drag going outside the window, and the immediate
            // DragSlider makes the thumb jump to the press point.
            if (item && SliderTakesInput(item->id, *config)) {
                dragSlider = item->id;
                SetCapture(window);
                DragSlider(pointX());
            }
            return 0;
        }
        case WM_LBUTTONUP: {
            // Releasing ends a drag at its final x and is not delivered as a click.
            if (dragSlider != 0) {
                DragSlider(pointX());
                dragSlider = 0;
                if (GetCapture() == window) ReleaseCapture();
                return 0;
            }
            // A click is the release over an item; where the press happened is not compared.
            const HitItem* item = HitTest(pointX(), pointY());
            if (item) OnItemClicked(*item, pointX());
            return 0;
        }
        case kAutoStartAnswer:
            // An answer to an older ask is ignored, and lParam 0 never matches, since 0 means that
            // no answer is awaited.
            if (lParam != 0 && lParam == autoStartAsk) {
                const bool changed = shownAutoStart != (wParam != 0);
                TakeAutoStart(wParam != 0);
                // The answer is always recorded, but the page is painted again only when the shown
                // value changes.
                if (changed) Invalidate();
            }
            return 0;
        // Losing capture ends a drag without a final position, so the last DragSlider value
        // stands.
        case WM_CAPTURECHANGED:
            dragSlider = 0;
            return 0;
        case WM_MOUSELEAVE:
            trackingMouse = false;
            if (hoverId != 0 || hoverIndex != 0) {
                hoverId = 0;
                hoverIndex = 0;
                Invalidate();
            }
            return 0;
        case WM_NCDESTROY:
            // The window procedure lets go of the handle after this.
            ReleaseTarget();
            return DefWindowProcW(window, message, wParam, lParam);
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void SettingsWindow::Invalidate() {
    if (hwnd && IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, FALSE);
}

void SettingsWindow::InvalidateArea(D2D1_RECT_F dips) {
    if (!hwnd || !IsWindow(hwnd)) return;
    // Floor and ceil widen the area to whole pixels. For example, at a scale of 1.5 a left of 10.3
    // becomes 15 and a right of 20.1 becomes 31.
    RECT area = {static_cast<LONG>(std::floor(dips.left * scale)), static_cast<LONG>(std::floor(dips.top * scale)),
                 static_cast<LONG>(std::ceil(dips.right * scale)), static_cast<LONG>(std::ceil(dips.bottom * scale))};
    InvalidateRect(hwnd, &area, FALSE);
}

void SettingsWindow::ApplyDwmLook() {
    if (!hwnd) return;
    // dwmTheme records which theme the frame colours were set for.
    dwmTheme = config->theme;
    BOOL dark = IsDarkGlass(config->theme) ? TRUE : FALSE;
    DwmSetWindowAttribute(hwnd, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
    DWORD corner = kDwmCornerRound;
    DwmSetWindowAttribute(hwnd, kDwmWindowCornerPreference, &corner, sizeof(corner));
    COLORREF caption = dark ? kCaptionDark : kCaptionLight;
    DwmSetWindowAttribute(hwnd, kDwmCaptionColor, &caption, sizeof(caption));
}
