#pragma once
// The preferences window ("Vantreel 偏好设置"): a plain top-level window drawn
// with Direct2D into a bitmap of its client size and shown with GDI; a page
// drawn once in a state is kept and shown again without drawing. It shows the
// owner's live configuration, read through a ConfigView, and hands every change
// at once to the owner, which applies it to every window and saves the file, so
// there is no OK or Cancel: closing discards nothing. Of the settings it shows
// only auto-start is its own: the system's state rather than the stored flag.
//
// All geometry is in device-independent pixels; the render target carries the
// window's DPI and pointer positions are divided by the scale.
//
// The brushes and formats are made once per render target, not per paint.
// While no window is open the owner has the pages painted, a page at a time
// (WarmNextPage), so the hotkey and the first visit of each page find them.
//
// The window is split by what its parts do: SettingsWindow.cpp is the window
// (creation, messages, where input goes), SettingsWindowPaint.cpp shows and
// keeps the pages, SettingsController.cpp is what a control asks of the
// owner; the pages are drawn by SettingsPages with a SettingsPaintKit and the
// logos of SettingsLogos.

#include <windows.h>
#include <d2d1.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowBase.h"
#include "config/ConfigView.h"
#include "render/HitItem.h"
#include "render/PaintedPictures.h"
#include "render/PictureCanvas.h"
#include "settings/SettingsLogos.h"
#include "settings/SettingsPages.h"

class GraphicsDevice;
struct SettingsPaintKit;

class SettingsWindow {
public:
    struct Callbacks {
        using Edit = std::function<void(DockConfig&)>;
        // A control's change: the owner applies the edit to its live
        // configuration as any change (clamped, re-applied, saved).
        std::function<void(const Edit&)> onChangeConfig;
        // The owner switches the system taskbar and stores its new state.
        std::function<void()> onToggleNativeTaskbar;
        // The owner restores the defaults, keeping the state that is no setting.
        std::function<void()> onRestoreDefaults;
    };

    // Hit ids of this window's elements.
    enum : int32_t {
        kHitSection = 10,
        kHitMagnify = 20,
        kHitMacIcons = 21,
        kHitHideTaskbar = 22,
        kHitTheme = 23,
        kHitTopBar = 24,
        kHitReserveSpace = 25,
        kHitDoNotDisturb = 26,
        kHitAutoStart = 27,
        kHitHideOnFullscreen = 28,
        kHitLunar = 29,
        kHitToggleTaskbar = 30,
        kHitRestoreTray = 31,
        kHitRestoreDefaults = 32,
        kHitDone = 33,
        kHitOriginalTrayIcons = 35,
        kHitTile = 40,
        kHitBrightness = 41,
        kHitVolume = 42,
    };

    SettingsWindow();
    ~SettingsWindow();
    SettingsWindow(const SettingsWindow&) = delete;
    SettingsWindow& operator=(const SettingsWindow&) = delete;

    // Reads the owner's live configuration from now on (a temporary would be
    // read after its end) and takes the callbacks; raises the open window or
    // makes one.
    void Open(HINSTANCE instance, GraphicsDevice* graphics, const DockConfig& live, Callbacks callbacks);
    void Open(HINSTANCE, GraphicsDevice*, DockConfig&&, Callbacks) = delete;
    void Close();
    // The owner's live configuration changed: an open window shows it.
    void OwnerConfigChanged();
    // The outcome of the owner's last save: a refused one is shown in the
    // footer (which otherwise says that changes are saved) until one succeeds,
    // with why it was refused when the user should know.
    void ShowSaveResult(bool saved, const std::wstring& refusal = {});
    // Something the user should know about the file, shown in the footer
    // while this window stays open.
    void ShowSaveNotice(std::wstring notice);
    // The system's theme or the wallpaper's luminance changed: a window whose
    // theme follows them takes the new colours now, as the dock and bar do.
    void FollowSystemTheme();

    static const platform::WindowBinding<SettingsWindow> kWindowBinding;

    // Shows the page on `dc`, drawing it only when none is kept for its state.
    void Paint(HDC dc);
    void PaintFailed(const wchar_t* what, HRESULT hr);
    void LogPaintedSection();
    // Paints the next part of the next page not yet painted for the owner's
    // configuration (`live`, read from then on; the one it reads when null)
    // and keeps the page for the window to come, while no window is open;
    // true while parts remain. The logos the pages show are made first, in a
    // call of their own. A page is never drawn whole in one call: a call
    // holds its thread for a part only.
    bool WarmNextPage(GraphicsDevice* device, const DockConfig* live = nullptr);
    void OnItemClicked(HitItem item, float x);
    void DragSlider(float x);
    void CommitChange(const Callbacks::Edit& edit);
    const HitItem* HitTest(float x, float y) const { return FindHitItem(shownRecord.hitItems, x, y); }
    void Invalidate();
    // Only the part of the client that `dips` covers is painted again.
    void InvalidateArea(D2D1_RECT_F dips);
    void ApplyDwmLook();

    HWND Window() const { return hwnd; }
    // The settings as the window shows them: the owner's, with the system's
    // auto-start state, and without the lists no page shows.
    DockConfig Config() const;
    // The one thing a page shows of the lists Config() leaves out: whether any
    // tray application is hidden.
    bool TrayAppsHidden() const { return !config->hiddenTrayApps.empty(); }
    int32_t Section() const { return section; }
    float Scale() const { return scale; }
    int32_t DraggedSlider() const { return dragSlider; }
    const std::vector<HitItem>& HitItems() const { return shownRecord.hitItems; }

private:
    SettingsPageState CurrentPageState(UINT width, UINT height, UINT dpi) const;
    HMODULE Module() const { return hInstance ? hInstance : GetModuleHandleW(nullptr); }

    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void ReleaseTarget();
    bool EnsureTarget(UINT dpi, UINT width, UINT height);
    // Reads the system's auto-start state on a worker; the answer comes back
    // as kAutoStartAnswer (wParam the state, lParam the ask it answers).
    void AskAutoStart();
    void TakeAutoStart(bool enabled);
    void RestoreDefaults();
    void ToggleNativeTaskbar();
    void SetSliderAt(int slider, float x);
    // Hands a change to the owner; the caller has said what to paint again.
    void Commit(const Callbacks::Edit& edit);

    // ---- members, in their order ----
    HINSTANCE hInstance = nullptr;
    GraphicsDevice* graphics = nullptr;
    HWND hwnd = nullptr;
    PictureCanvas canvas;                       // the client's pixels
    std::unique_ptr<SettingsPaintKit> keptKit;  // the brushes of one theme and the formats
    int32_t warmedPages = 0;
    // The page painted ahead draws one part a call on `canvas`, with its own
    // brushes and what its parts before recorded.
    int warmPart = 0;
    std::unique_ptr<SettingsPaintKit> warmKit;
    SettingsPageRecord warmRecord;
    DockConfig warmedFor;  // the settings the pages were painted for
    bool warmedTrayAppsHidden = false;
    bool warmedDark = false;
    PaintedPictures<SettingsPageState, SettingsPageRecord> pages;  // outlive the window: painted ahead of it
    static constexpr int kPaintRetries = 3;
    int failedPaints = 0;  // in a row, since the last paint that reached the screen
    SettingsLogos logos;
    ConfigView config;  // the owner's live settings, never a copy
    // While the owner applies a change made here: its settings as asked (without
    // the lists), and TrayAppsHidden() before it.
    const DockConfig* proposed = nullptr;
    bool proposedTrayAppsHidden = false;
    Callbacks callbacks;
    float scale = 1.0f;
    float logicalWidth = 680.0f;
    float logicalHeight = 540.0f;
    int32_t section = 0;
    int32_t loggedSection = -1;  // the page the log last said was painted
    int32_t hoverId = 0;
    int32_t hoverIndex = 0;
    int32_t dragSlider = 0;
    bool trackingMouse = false;
    SettingsPageRecord shownRecord;  // what the page on screen recorded
    bool saveFailed = false;
    std::wstring saveRefusal;
    std::wstring saveNotice;
    static constexpr UINT kAutoStartAnswer = WM_APP + 0x35;
    LPARAM autoStartAsk = 0;  // the ask whose answer is awaited; 0 for none
    bool autoStartKnown = false;
    bool lastAutoStart = false;   // the system's last answer, once known
    bool shownAutoStart = false;  // what the auto-start row shows
    int32_t dwmTheme = -1;        // the theme the frame's colours were last set for
    bool drawing = false;         // while a paint draws on the canvas
};
