/*
 * ShowModal copies the rows, makes the popup and its composition tree once, measures the labels to
 * size the panel, places it on the monitor under the point, paints it, brings it to the front and
 * then runs the thread's messages until open_ turns false. Close is the one way out: it stores
 * result_, clears open_ and posts WM_NULL so the waiting GetMessageW returns and the loop sees the
 * flag. HandleMessage turns keys, mouse moves, button releases and deactivation into SetHover or
 * Close, and each hover change repaints. Layout is kept in DIPs, multiplied by scale_ for pixels,
 * and the window is larger than the panel by a margin on each side.
 */
#include "render/MacMenuWindow.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace {

constexpr wchar_t kClassName[] = L"VantreelMacMenuWindow";
// Only identifies the grace timer among this window's WM_TIMER messages.
constexpr UINT_PTR kGraceTimer = 1;
// Deactivation this soon after showing comes from the click that opened the
// menu, not from the user leaving it.
constexpr ULONGLONG kActivationGraceMs = 100;

using Microsoft::WRL::ComPtr;

// Returns null without a factory or when creation fails; the drawing lambda in PaintItems skips
// text whose format is null. Centred paragraphs keep each label in the vertical middle of its row
// box.
ComPtr<IDWriteTextFormat> MakeFormat(IDWriteFactory* factory, const wchar_t* family, DWRITE_FONT_WEIGHT weight,
                                     float size, const wchar_t* locale) {
    ComPtr<IDWriteTextFormat> format;
    if (!factory || FAILED(factory->CreateTextFormat(family, nullptr, weight, DWRITE_FONT_STYLE_NORMAL,
                                                     DWRITE_FONT_STRETCH_NORMAL, size, locale, &format))) {
        return nullptr;
    }
    format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
    return format;
}

// Any failure gives 0, so a row that cannot be measured simply does not widen the menu; the 32 DIP
// box height does not affect the measured width.
float TextWidth(IDWriteFactory* factory, IDWriteTextFormat* format, const std::wstring& text, float boxWidth) {
    ComPtr<IDWriteTextLayout> layout;
    if (FAILED(factory->CreateTextLayout(text.c_str(), static_cast<UINT32>(text.size()), format, boxWidth, 32.0f,
                                         &layout))) {
        return 0.0f;
    }
    DWRITE_TEXT_METRICS metrics = {};
    if (FAILED(layout->GetMetrics(&metrics))) return 0.0f;
    return metrics.width;
}

D2D1_COLOR_F Rgba(float r, float g, float b, float a) { return {r, g, b, a}; }

}  // namespace

// IsWindow is checked because the handle may name a window that is already gone.
MacMenuWindow::~MacMenuWindow() {
    if (Window() && IsWindow(Window())) SetWindowLongPtrW(Window(), GWLP_USERDATA, 0);
    Destroy();
}

// Only stores the pointers; nothing is created until ShowModal calls EnsureWindow.
void MacMenuWindow::Initialize(HINSTANCE instance, GraphicsDevice& graphics, CompositionHost& host) {
    instance_ = instance;
    graphics_ = &graphics;
    host_ = &host;
}

// Reuses the window across menus; only when the handle is missing or dead are the leftovers
// destroyed and a new window made. ShowModal sets the real size and position before showing it.
void MacMenuWindow::EnsureWindow() {
    if (Window() && IsWindow(Window())) return;
    Destroy();
    HINSTANCE instance = instance_ ? instance_ : GetModuleHandleW(nullptr);
    platform::RegisterWindowClass(instance, kClassName, &platform::WindowProcedure<kWindowBinding>);
    // Our compositor presents the menu with UpdateLayeredWindow, which needs the window's
    // own redirection surface: no WS_EX_NOREDIRECTIONBITMAP here.
    CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kClassName, L"", WS_POPUP, 0, 0, 200, 120, nullptr, nullptr,
                    instance, this);
    // Without a host no tree is built, and ShowModal then returns 0 when it finds no Target.
    if (!Window() || !host_) return;

    if (!BuildTree(*host_, 9.0f, GlassStyle::Popup)) return;
    Content().Reset();
}

// Widths are measured at 13 DIP without scale, so they are in DIPs. widest starts at 120, the
// floor for short labels or a missing factory; a trailing text adds its width plus a 22 DIP gap: a
// 90 DIP label with a 40 DIP shortcut gives 152.
void MacMenuWindow::MeasureItems() {
    IDWriteFactory* factory = graphics_ ? graphics_->dwriteFactory.Get() : nullptr;
    ComPtr<IDWriteTextFormat> format =
        MakeFormat(factory, L"Microsoft YaHei UI", DWRITE_FONT_WEIGHT_MEDIUM, 13.0f, L"zh-CN");
    float widest = 120.0f;
    if (format) {
        for (const auto& row : rows_) {
            if (row.separator || row.label.empty()) continue;
            float width = TextWidth(factory, format.Get(), row.label, 400.0f);
            if (!row.trailingText.empty()) width += TextWidth(factory, format.Get(), row.trailingText, 160.0f) + 22.0f;
            widest = std::max(widest, width);
        }
    }
    menuWidth_ = MenuWidthForText(widest);
    // The row tops and heights are kept for both painting and hit testing.
    MenuRowLayout layout = StackMenuRows(rows_);
    rowTops_ = std::move(layout.tops);
    rowHeights_ = std::move(layout.heights);
    menuHeight_ = layout.height;
}

namespace {

// A button press for another window than the menu: it closes the menu, as a
// press outside any menu does, and goes no further.
bool IsPressOutsideMenu(const MSG& msg, HWND menu) {
    // Counts presses of every button, in client and non-client areas; a message without a window
    // never counts, and the menu's own children count as inside.
    switch (msg.message) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
        case WM_NCXBUTTONDOWN:
            return msg.hwnd && msg.hwnd != menu && !IsChild(menu, msg.hwnd);
        default:
            return false;
    }
}

}  // namespace

int MacMenuWindow::ShowModal(POINT screenPoint, const std::vector<MacMenuItem>& rows, const DockConfig& config,
                             float scale) {
    // Also refuses a second menu while one is open, since a handler run by this loop could call
    // ShowModal again.
    if (rows.empty() || open_) return 0;
    try {
        // A scale below 1 is raised to 1, so 0.5 draws at 1.
        scale_ = std::max(scale, 1.0f);
        // Hover and result are reset so nothing carries over from the previous menu.
        rows_ = rows;
        hover_ = -1;
        result_ = 0;
        EnsureWindow();
        if (!Window() || !Target()) return 0;
        MeasureItems();

        // The window is the panel plus a margin on each side: with menuWidth_ 200 and scale 1.5,
        // the panel is 300 pixels wide and the window (200 + 2 * kMenuMarginDip) * 1.5.
        const int windowWidth = static_cast<int>(std::lround((menuWidth_ + 2 * kMenuMarginDip) * scale_));
        const int windowHeight = static_cast<int>(std::lround((menuHeight_ + 2 * kMenuMarginDip) * scale_));
        const int margin = static_cast<int>(std::lround(kMenuMarginDip * scale_));
        const SIZE panel = {static_cast<LONG>(std::lround(menuWidth_ * scale_)),
                            static_cast<LONG>(std::lround(menuHeight_ * scale_))};
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof(monitor);
        // Falls back to the primary screen's size when the monitor cannot be read.
        if (!GetMonitorInfoW(MonitorFromPoint(screenPoint, MONITOR_DEFAULTTONEAREST), &monitor)) {
            monitor.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        }
        // PlaceMenuPanel yields the panel's top left; the window is moved up and left by the
        // margin so the panel lands there.
        const POINT at = PlaceMenuPanel(screenPoint, panel, monitor.rcMonitor);

        GlassWindow::Glass().UpdateTint(config.theme, config.glassOpacity, scale_);
        // The glass covers only the panel inside the margin, with a 12 DIP corner radius scaled to
        // pixels.
        GlassWindow::Glass().SetBounds(static_cast<float>(margin), static_cast<float>(margin),
                                       static_cast<float>(panel.cx), static_cast<float>(panel.cy), 12.0f * scale_);
        // Painting before showing keeps the first visible frame from being empty.
        Redraw();

        // open_ and showTime_ are set before the window shows, because the WM_ACTIVATE handling
        // checks open_ and the grace period counts from showTime_.
        open_ = true;
        showTime_ = system.tickCount();
        SetWindowPos(Window(), HWND_TOPMOST, at.x - margin, at.y - margin, windowWidth, windowHeight, SWP_SHOWWINDOW);
        AllowSetForegroundWindow(ASFW_ANY);
        // Taking the foreground sends the keys to the menu and makes a later loss of it arrive as
        // WM_ACTIVATE.
        SetForegroundWindow(Window());
        SetFocus(Window());

        MSG msg;
        // open_ is cleared by Close or WM_NCDESTROY; Close's posted WM_NULL wakes this wait.
        while (open_) {
            const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
            if (got == 0) {
                // The quit belongs to the loop outside the menu: hand it on.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            // A GetMessageW error ends the menu with whatever result_ holds, 0 unless Close set
            // it.
            if (got == -1) break;
            if (IsPressOutsideMenu(msg, Window())) {
                // Windows of ours that never take the foreground (the top bar,
                // the dock) would otherwise leave the menu open and in front.
                Close(0);
                // The press is not dispatched, so the window outside never receives it.
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // Every normal exit kills the grace timer, hides the window and releases its content; the
        // window itself stays for the next menu.
        open_ = false;
        KillTimer(Window(), kGraceTimer);
        ShowWindow(Window(), SW_HIDE);
        ReleaseContent();
        return result_;
    } catch (...) {
        platform::LogCaughtException(L"MacMenuWindow::ShowModal");
    }
    open_ = false;
    if (Window()) ShowWindow(Window(), SW_HIDE);
    return 0;
}

void MacMenuWindow::ReleaseContent() { Content().Clear(); }

// Without a sprite there is no tree to paint. The surface is the scaled panel size, at least 16 by
// 16 pixels, and the sprite is offset by the margin so it lines up with the glass.
void MacMenuWindow::Redraw() {
    if (!host_ || !graphics_ || !Content().sprite) return;
    try {
        const int width = std::max(static_cast<int>(std::lround(menuWidth_ * scale_)), 16);
        const int height = std::max(static_cast<int>(std::lround(menuHeight_ * scale_)), 16);
        if (Content().Fit(*host_, width, height) == SurfaceFit::Failed) return;
        host_->Paint(Content().surface,
                     [&](ID2D1DeviceContext* context) { PaintItems(context, static_cast<float>(width)); });
        const float margin = kMenuMarginDip * scale_;
        Content().sprite.Offset({margin, margin, 0.0f});
        Content().sprite.Size({static_cast<float>(width), static_cast<float>(height)});
    } catch (const comp::HResultError& error) {
        LogMessage(L"MacMenuWindow::Redraw winrt error: 0x%08X", static_cast<unsigned>(error.code()));
    }
}

// Every size is a DIP value times s, while w is the surface width in pixels; a single brush is
// recoloured for each shape through the paint lambda.
void MacMenuWindow::PaintItems(ID2D1DeviceContext* context, float surfaceWidth) {
    IDWriteFactory* factory = graphics_ ? graphics_->dwriteFactory.Get() : nullptr;
    const float s = scale_;
    const float w = surfaceWidth;
    const bool dark = Glass().dark;
    context->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);

    ComPtr<IDWriteTextFormat> label =
        MakeFormat(factory, L"Microsoft YaHei UI", DWRITE_FONT_WEIGHT_MEDIUM, 13.2f * s, L"zh-CN");
    ComPtr<IDWriteTextFormat> hoveredLabel =
        MakeFormat(factory, L"Microsoft YaHei UI", DWRITE_FONT_WEIGHT_SEMI_BOLD, 13.2f * s, L"zh-CN");
    ComPtr<IDWriteTextFormat> trailing =
        MakeFormat(factory, L"Segoe UI Variable", DWRITE_FONT_WEIGHT_NORMAL, 11.5f * s, L"en-US");
    for (IDWriteTextFormat* format : {label.Get(), hoveredLabel.Get()}) {
        if (format) format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    }
    if (trailing) {
        trailing->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_TRAILING);
        trailing->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    }

    ComPtr<ID2D1SolidColorBrush> brush;
    // Without a brush nothing at all is drawn.
    if (FAILED(context->CreateSolidColorBrush(Rgba(1, 1, 1, 1), &brush))) return;
    auto paint = [&](D2D1_COLOR_F color) {
        brush->SetColor(color);
        return brush.Get();
    };
    auto text = [&](const std::wstring& value, IDWriteTextFormat* format, D2D1_RECT_F box, D2D1_COLOR_F color) {
        if (!format || value.empty()) return;
        context->DrawText(value.c_str(), static_cast<UINT32>(value.size()), format, box, paint(color));
    };

    // Rows without a stored top are not painted.
    for (size_t i = 0; i < rows_.size() && i < rowTops_.size(); ++i) {
        const MacMenuItem& row = rows_[i];
        const float top = s * rowTops_[i];
        const float bottom = top + s * rowHeights_[i];
        const float middle = top + s * rowHeights_[i] / 2.0f;
        if (row.separator) {
            context->DrawLine({12 * s, middle}, {w - 12 * s, middle},
                              paint(dark ? Rgba(1, 1, 1, 0.16f) : Rgba(0, 0, 0, 0.11f)), 1.0f);
            continue;
        }
        // A disabled row never shows the highlight, even when hover_ points at it.
        const bool hovered = static_cast<int>(i) == hover_ && !row.disabled;
        if (hovered) {
            const D2D1_COLOR_F fill =
                row.destructive ? Rgba(0.90f, 0.20f, 0.18f, 0.96f) : Rgba(0.04f, 0.52f, 1.0f, 0.95f);
            const D2D1_RECT_F area = D2D1::RectF(5 * s, top, w - 5 * s, bottom);
            context->FillRoundedRectangle(D2D1::RoundedRect(area, 6.5f * s, 6.5f * s), paint(fill));
            context->DrawLine({9 * s, top + 0.8f}, {w - 9 * s, top + 0.8f}, paint(Rgba(1, 1, 1, 0.36f)), s);
        }

        D2D1_COLOR_F color;
        if (row.disabled) {
            color = dark ? Rgba(0.75f, 0.78f, 0.85f, 0.48f) : Rgba(0.22f, 0.25f, 0.31f, 0.50f);
        } else if (hovered) {
            color = Rgba(1, 1, 1, 0.99f);
        } else if (row.destructive) {
            color = dark ? Rgba(1.0f, 0.42f, 0.39f, 0.98f) : Rgba(0.78f, 0.09f, 0.12f, 0.98f);
        } else {
            color = dark ? Rgba(0.97f, 0.98f, 1.0f, 0.98f) : Rgba(0.05f, 0.07f, 0.11f, 0.98f);
        }

        // The check is two strokes, from (12.7, middle) to (15.2, middle + 2.5) and on to (20.2,
        // middle - 3.0), all in DIPs.
        if (row.checked) {
            const D2D1_POINT_2F corner = {15.2f * s, middle + 2.5f * s};
            context->DrawLine({12.7f * s, middle}, corner, paint(color), 1.7f * s);
            context->DrawLine(corner, {20.2f * s, middle - 3.0f * s}, paint(color), 1.7f * s);
        }

        // A row with trailing text leaves 86 DIP on the right; the trailing text is right-aligned
        // in a box from w - 80 to w - 13 DIP.
        const float labelRight = row.trailingText.empty() ? w - 14 * s : w - 86 * s;
        IDWriteTextFormat* format = hovered ? hoveredLabel.Get() : label.Get();
        // A copy 0.7 DIP lower, in a contrasting colour, sits under the label of enabled rows that
        // are not highlighted.
        if (!hovered && !row.disabled) {
            text(row.label, format, D2D1::RectF(31 * s, top + 0.7f * s, labelRight, bottom + 0.7f * s),
                 dark ? Rgba(0, 0, 0, 0.45f) : Rgba(1, 1, 1, 0.55f));
        }
        text(row.label, format, D2D1::RectF(31 * s, top, labelRight, bottom), color);

        if (!row.trailingText.empty()) {
            const D2D1_COLOR_F trailingColor = hovered ? Rgba(1, 1, 1, 0.99f)
                                               : dark  ? Rgba(0.77f, 0.80f, 0.86f, 0.62f)
                                                       : Rgba(0.28f, 0.31f, 0.37f, 0.58f);
            text(row.trailingText, trailing.Get(), D2D1::RectF(w - 80 * s, top, w - 13 * s, bottom), trailingColor);
        }
    }
}

// Takes points in DIPs relative to the panel's top left, as menuPoint in HandleMessage gives them.
int MacMenuWindow::HitTestItem(float x, float y) const {
    MenuRowLayout layout;
    layout.tops = rowTops_;
    layout.heights = rowHeights_;
    return HitTestMenuRow(rows_, layout, menuWidth_, x, y);
}

// WM_NULL makes GetMessageW return even when nothing else is queued; killing the timer stops a
// late grace check.
void MacMenuWindow::Close(int result) {
    result_ = result;
    open_ = false;
    if (Window()) {
        KillTimer(Window(), kGraceTimer);
        PostMessageW(Window(), WM_NULL, 0, 0);
    }
}

// Repaints only on a change, so moves within one row cost nothing.
void MacMenuWindow::SetHover(int index) {
    if (index == hover_) return;
    hover_ = index;
    Redraw();
}

// A deactivation 30 ms after showing sets the timer for the remaining 70 ms; setting it again with
// the same id replaces the pending one.
void MacMenuWindow::OnDeactivated() {
    const ULONGLONG elapsed = system.tickCount() - showTime_;
    if (elapsed >= kActivationGraceMs) {
        Close(0);
        return;
    }
    // Too early to tell; look again once the grace time is over, so a menu
    // that really lost the foreground does not wait for a click to close.
    SetTimer(Window(), kGraceTimer, static_cast<UINT>(kActivationGraceMs - elapsed), nullptr);
}

// The timer is killed first so it fires once. If it comes early it is set again for the rest;
// after the grace period the menu closes only when it is not the foreground window.
void MacMenuWindow::OnGraceTimer() {
    KillTimer(Window(), kGraceTimer);
    if (!open_) return;
    const ULONGLONG elapsed = system.tickCount() - showTime_;
    if (elapsed < kActivationGraceMs) {
        SetTimer(Window(), kGraceTimer, static_cast<UINT>(kActivationGraceMs - elapsed), nullptr);
        return;
    }
    if (system.foregroundWindow() != Window()) Close(0);
}

// A failed message closes the menu as a dismissal, so its loop never waits on
// a menu that can no longer answer.
const platform::WindowBinding<MacMenuWindow> MacMenuWindow::kWindowBinding{
    L"MacMenuWindow::HandleMessage", kWindowHandle, platform::MessageHandler<&MacMenuWindow::HandleMessage>,
    [](MacMenuWindow& menu, HWND, UINT, WPARAM, LPARAM) -> LRESULT {
        menu.Close(0);
        return 0;
    }};

LRESULT MacMenuWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = Window();
    auto menuPoint = [&](float& x, float& y) {
        // Client pixels become panel DIPs: at scale 2, x = 40 gives 20 - kMenuMarginDip.
        x = static_cast<float>(GET_X_LPARAM(lParam)) / scale_ - kMenuMarginDip;
        y = static_cast<float>(GET_Y_LPARAM(lParam)) / scale_ - kMenuMarginDip;
    };
    switch (message) {
        // A destroyed window ends the loop in ShowModal.
        case WM_NCDESTROY:
            open_ = false;
            break;
        case WM_ACTIVATE:
            // After Close, a deactivation is left to DefWindowProcW.
            if (LOWORD(wParam) == WA_INACTIVE && open_) {
                OnDeactivated();
                return 0;
            }
            break;
        case WM_TIMER:
            if (wParam == kGraceTimer) {
                OnGraceTimer();
                return 0;
            }
            break;
        case WM_KEYDOWN:
            switch (wParam) {
                case VK_ESCAPE:
                    Close(0);
                    return 0;
                case VK_UP:
                case VK_DOWN: {
                    // A negative answer leaves hover as it was.
                    const int next = StepMenuHover(rows_, hover_, wParam == VK_DOWN);
                    if (next >= 0) SetHover(next);
                    return 0;
                }
                case VK_RETURN:
                    // Return does nothing unless a selectable row is highlighted.
                    if (hover_ >= 0 && hover_ < static_cast<int>(rows_.size()) && IsMenuRowSelectable(rows_[hover_])) {
                        Close(rows_[hover_].id);
                    }
                    return 0;
                default:
                    break;
            }
            break;
        case WM_MOUSEMOVE: {
            // Asked again on each move, so WM_MOUSELEAVE arrives once the pointer leaves and
            // clears the highlight.
            TRACKMOUSEEVENT track = {};
            track.cbSize = sizeof(track);
            track.dwFlags = TME_LEAVE;
            track.hwndTrack = hwnd;
            TrackMouseEvent(&track);
            float x, y;
            menuPoint(x, y);
            SetHover(HitTestItem(x, y));
            return 0;
        }
        case WM_LBUTTONUP:
        case WM_RBUTTONUP: {
            float x, y;
            menuPoint(x, y);
            const int hit = HitTestItem(x, y);
            // A release on a row chooses its id; a release in the margin outside the panel
            // dismisses; a release inside the panel on no row keeps the menu open.
            if (hit >= 0) {
                Close(rows_[hit].id);
            } else if (x < 0 || x > menuWidth_ || y < 0 || y > menuHeight_) {
                Close(0);
            }
            return 0;
        }
        case WM_MOUSELEAVE:
            SetHover(-1);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
