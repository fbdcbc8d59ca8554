#pragma once
// The launcher panel: a topmost glass popup with a search box, category tabs, a
// paged 6 x 4 grid of application tiles, page dots, a letter index bar, footer
// buttons, a power button and a close button. The dock owns one, hands it its
// services and callbacks, toggles it, forwards theme changes and device loss,
// and ticks it while it animates. Its window, target, root and glass are its
// GlassWindow's, whose content sprite shows the chrome.
//
// What it holds apart: the catalog's workers (AllAppsCatalogFeed), the
// filter and order of the entries (AllAppsFilter), the hit tests
// (AllAppsHitAreas), the menus (AllAppsMenus), the search field's and other
// pieces' painting (AllAppsSearchFieldPaint, AllAppsPieces) and the shared
// geometry (AllAppsGeometry). The class itself is spread over the frame step
// (AllAppsFrame), its side of the catalog (AllAppsCatalog), the painters
// (AllAppsChrome, AllAppsTiles), input and opening and closing.

#include <windows.h>
#include <shellapi.h>
#include <dwrite.h>
#include <wrl/client.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "allapps/AllAppsCatalogFeed.h"
#include "allapps/AllAppsFilter.h"
#include "allapps/AllAppsHitAreas.h"
#include "allapps/AllAppsIme.h"
#include "allapps/AllAppsLooks.h"
#include "allapps/AllAppsMenus.h"
#include "allapps/AllAppsSearchFieldPaint.h"
#include "allapps/AllAppsSearchText.h"
#include "allapps/CaretBlink.h"
#include "apps/FolderWatch.h"
#include "apps/InstalledApp.h"
#include "apps/Launch.h"
#include "config/DockConfig.h"
#include "platform/WindowBase.h"
#include "apps/Uninstall.h"
#include "platform/JoinableThread.h"
#include "render/GlassWindow.h"
#include "render/SpriteSurface.h"
#include "render/MacMenuItem.h"
#include "render/Spring.h"
#include "render/comp/Compositor.h"
#include "render/raster/Image.h"
#include "system/PowerActions.h"

class GraphicsDevice;
class CompositionHost;
class IconLoader;
class MacMenuWindow;
struct ID2D1DeviceContext;
struct IDWriteTextFormat;

constexpr UINT WM_ALLAPPS_ACTIVATE = 0x8048;
// The tile icons that came in, and the labels a page turn left for later,
// take more than one message to show.
constexpr UINT WM_ALLAPPS_ICONS_READY = 0x804A;
// Timer 3: the hidden prebuild tries again once the device's first drawing is done.
constexpr UINT_PTR kPrebuildRetryTimer = 3;

// An opening on its way to its first frame, for the log when it is slow:
// how long its press waited in the queue, and when the toggle began and ended.
struct AllAppsOpening {
    static constexpr uint64_t kSlowOpeningMs = 100;
    uint64_t queuedMs = 0, began = 0, prepared = 0;

    // Once the opening's frame is out: says where an opening slower than
    // kSlowOpeningMs spent its time, and forgets the opening.
    void LogIfSlow(uint64_t now, double composeMs, double presentMs);
};

// Tabs 1..6 equal the app categories; 7 is the hidden-apps view.
enum AllAppsTab : int32_t {
    kAllAppsTabAll = 0,
    kAllAppsTabHidden = 7,
};

struct AllAppsTileSlot {
    comp::ContainerVisual slotVisual{nullptr};
    comp::SpriteVisual iconVisual{nullptr};
    comp::SpriteVisual labelVisual{nullptr};
    float centerX = 0.0f;
    float centerY = 0.0f;
    float iconSize = 52.0f;
    float cellX = 0.0f;
    float cellY = 0.0f;
    float cellWidth = 100.0f;
    float cellHeight = 100.0f;
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool visible = false;
    std::wstring surfaceKey;
    bool iconPending = false;   // shows its placeholder until the icon workers answer
    bool labelPending = false;  // its name is drawn in a later message
};

// The page's label surfaces by key: a few pages' worth, kept small.
std::unordered_map<std::wstring, SurfaceBrush> MakeTileLabelCache();

// How much the panel's glass blurs the wallpaper under its tint.
constexpr float kLauncherBlur = 9.0f;

// Starts filtering the wallpaper under the glass's tint on a worker, over
// every row the window takes: where it is made and on its monitor.
void PrepareLauncherBackdrop(CompositionHost* composition, HMONITOR monitor);
// While the panel is hidden its wallpaper band, the size of the screen, waits
// in its file instead of in memory; the next opening prepares it again.
void ReleaseLauncherBackdrop(CompositionHost* composition);

class AllAppsWindow : public GlassWindow {
public:
    struct Callbacks {
        std::function<void(const InstalledApp&)> onPinToDock;
        std::function<void(const InstalledApp&)> onHideApp;
        std::function<void(const InstalledApp&)> onUnhideApp;
        std::function<void()> onUnhideAll;
        std::function<void()> onRequestFrame;
        std::function<void()> onClosed;

        Callbacks() = default;
        Callbacks(Callbacks&&) = default;
        // Member-wise; moving a set onto itself keeps it (std::function allows it).
        Callbacks& operator=(Callbacks&& other) noexcept = default;
    };

    static constexpr int kSlotsPerPage = 24;
    static constexpr uint64_t kReopenGuardMs = 250;
    static constexpr int kCatalogPollLimit = 240;

    AllAppsWindow() = default;
    AllAppsWindow(const AllAppsWindow&) = delete;
    AllAppsWindow& operator=(const AllAppsWindow&) = delete;
    ~AllAppsWindow();

    void Initialize(HMONITOR monitor, const DockConfig& config, float scale, float dockReserve);
    void Toggle(HMONITOR monitor, const DockConfig& config, float scale, float dockReserve);
    void Hide();
    void ApplyTheme(const DockConfig& config, float scale);
    void HandleDeviceLost();
    bool IsAnimating() const;
    void Tick(float dt);
    bool SetHiddenApps(const std::vector<std::wstring>& hiddenApps);
    // The settings that decide how the panel looks, and the monitor's scale.
    void TakeLooks(const DockConfig& config, float scaleFactor);
    // How a rebuild treats labels never drawn before: all at once (an opening,
    // a device loss, a new catalog), or what fits in a share of a frame with
    // the rest in the messages after (a page turn, a keystroke, a tab).
    enum class LabelPace { AllNow, SpreadOverFrames };
    void RefreshAll(LabelPace pace = LabelPace::AllNow);
    void PrebuildHiddenVisuals();
    void ReleaseVisuals();
    void Shutdown();
    bool IsVisible() const { return visible; }

    // ---- filtering ----
    // The pages' entries and the index letters for the catalog and the view, the page kept on them.
    void ApplyFilterAndLayout();

    // ---- paging and animation ----
    void GoToPage(int target, int direction);
    void HandleWheel(int delta, bool horizontal);
    void ApplyPageOffset();
    void UpdateTileTransforms();

    // ---- catalog ----
    void TryAdoptPendingCatalog();
    // After an uninstall: a new catalog once the uninstaller's process has ended
    // (after a short pause when there is none to wait for).
    void StartCatalogRefresh(ProcessHandle uninstaller = nullptr);
    // Swaps in a new catalog and keeps every pointer into it valid.
    void ReplaceCatalog(std::vector<InstalledApp> next);
    void OnCatalogReady();
    void OnCatalogPollTimer();

    // ---- input (content DIP in) ----
    AllAppsHitAreas HitAreas() const {
        return {panelWidth,          panelHeight,           page,       pageCount,           visibleEntries.size(),
                indexLetters.size(), openFolder != nullptr, hiddenView, !hiddenKeys.empty(), searchText.empty()};
    }
    void ActivateEntry(int slot);
    // Hides the window and starts the entry; stays, and returns false, when
    // nothing can start (the planner logged why).
    bool StartEntry(const InstalledApp& entry);
    void ActivateForeground();
    void UpdateImeWindow();

    // ---- painting ----
    // The chrome, and the search field with it; each only when what it shows changed.
    void RedrawChrome();
    void RedrawSearchField();
    void RedrawEmptyMessage();
    // Shows or hides the caret, and places it at its caretX: no repaint of the field.
    void ShowCaret();
    void RedrawPageDots();
    void RedrawIndexBar();
    void RebuildPageVisuals(LabelPace pace = LabelPace::AllNow);
    // The icon workers have answered: the tiles waiting for their icons take
    // those now in memory, a frame's share at a time.
    void OnIconsReady();
    void RedrawHover();
    void PaintChrome(ID2D1DeviceContext* context, int pixelWidth, int pixelHeight, bool dark);
    // The slot shows the entry's label from the page's surfaces or the kept
    // pixels, or drawn now when `mayDraw`; false when it is left to draw.
    bool ShowTileLabel(AllAppsTileSlot& slot, const InstalledApp& entry, bool mayDraw);

    // ---- shared services, set by the dock before Initialize ----
    HINSTANCE instance = nullptr;
    GraphicsDevice* device = nullptr;
    CompositionHost* composition = nullptr;
    IconLoader* iconLoader = nullptr;
    Callbacks callbacks;
    // The tile and power menus; the dock hands them its menu window.
    AllAppsMenus menus;

    // ---- composition objects above the glass ----
    // The chrome is the part's content sprite, the first above the glass.
    SpriteSurface& chromeView = Content();
    // The search field and its caret stand apart from the chrome: typing
    // repaints only the field, and a blink only shows or hides the caret.
    SpriteSurface searchView;
    POINT searchOriginPx = {0, 0};  // the field surface's top left in the chrome's pixels
    // The empty-state text, over the grid, comes and goes with a search on its own.
    SpriteSurface emptyView;
    std::wstring emptyPaintedKey;
    SpriteSurface caretView;
    POINT caretOriginPx = {0, 0};  // the caret surface's top left in the chrome's pixels
    float caretX = 0.0f;
    float caretPaintedX = -1.0f;  // the x the caret surface was painted for (pixels, in its surface)
    SearchTextMeasure searchExtents;
    // What each element showed when last painted: the same look is not painted again.
    ChromeLook chromeLook;
    SearchFieldLook searchLook;
    IndexBarLook indexBarLook;
    PageDotsLook pageDotsLook;
    SpriteSurface indexBarView;
    SpriteSurface pageDotsView;
    comp::ContainerVisual tileClip{nullptr};
    comp::ContainerVisual tileContainer{nullptr};
    SpriteSurface hoverView;
    bool hoverSurfaceDark = true;
    int32_t hoverDrawnSlot = -1;
    std::vector<AllAppsTileSlot> tileSlots;
    std::unordered_map<std::wstring, SurfaceBrush> tileSurfaceCache = MakeTileLabelCache();
    SIZE cacheLabelPx = {0, 0};
    Microsoft::WRL::ComPtr<IDWriteTextFormat> tileLabelFormat;  // for cacheLabelPx and the scale
    std::unordered_set<std::wstring> iconsMissing;              // tile icon keys the loader had nothing for while open
    bool cacheDark = true;
    float cacheScale = 0.0f;  // the scale tileLabelFormat and the page's labels were made for

    // ---- state ----
    bool visible = false;
    bool catalogReady = false;
    bool catalogPollActive = false;
    int32_t catalogPollCount = 0;
    uint64_t shownAt = 0;
    AllAppsOpening opening;
    uint64_t hiddenAt = 0;
    std::vector<InstalledApp> catalog;
    std::vector<const InstalledApp*> visibleEntries;
    AllAppsFilter filter;
    std::unordered_set<std::wstring> hiddenKeys;
    std::wstring searchText;
    std::wstring imeComposition;
    bool searchFocused = false;
    CaretBlink caretBlink;
    bool searchHovered = false;
    bool searchClearHovered = false;
    bool restoreAllHovered = false;
    int32_t categoryTab = 0;
    bool hiddenView = false;
    uint16_t indexLetter = 0;
    int32_t hoveredLetter = -1;
    std::vector<uint16_t> indexLetters;
    bool pointerOnIndexBar = false;
    float indexPointerX = 0.0f;
    Spring indexSpring{0.0f, 0.0f, 0.0f, 440.0f, 28.0f};
    std::vector<float> letterScales;
    std::vector<float> letterLifts;
    bool indexAnimating = false;
    int32_t hoveredTab = -1;
    int32_t page = 0;
    int32_t pageCount = 1;
    int32_t hoveredSlot = -1;
    bool closeHovered = false;
    bool backHovered = false;
    bool powerHovered = false;
    int32_t hoveredFooter = -1;
    const InstalledApp* openFolder = nullptr;
    int32_t pageBeforeFolder = 0;
    bool pointerInGrid = false;
    float pointerX = 0.0f;
    float pointerY = 0.0f;
    Spring gridSpring{0.0f, 0.0f, 0.0f, 420.0f, 28.0f};
    bool tilesAnimating = false;
    bool magnifyEnabled = true;
    float scale = 1.0f;
    HMONITOR monitor = nullptr;
    float dockReserve = 94.0f;
    bool hideTaskbar = false;
    float panelWidth = 760.0f;
    float panelHeight = 520.0f;
    float builtWidth = 0.0f;
    float builtHeight = 0.0f;
    int32_t theme = 0;
    float glassOpacity = 0.62f;
    float launcherTransparency = 0.25f;
    bool useMacIcons = true;
    bool tintApplied = false;
    int32_t tintTheme = 0;
    float tintOpacity = -1.0f;
    float tintScale = 0.0f;
    bool visualsValid = false;
    // How long a prebuild's chrome took, while the rest of that prebuild is to come.
    std::optional<uint64_t> prebuiltChromeMs;
    float slideOffset = 0.0f;
    float slideOpacity = 1.0f;
    bool sliding = false;
    int32_t wheelAccum = 0;
    uint64_t lastWheelAt = 0;
    uint64_t lastWheelPageAt = 0;
    bool dragArmed = false;
    bool dragging = false;
    float dragStartX = 0.0f;
    float dragStartY = 0.0f;
    // Brings the catalog from its workers and tells the window by message.
    AllAppsCatalogFeed catalogFeed{[this] { return Window(); }};

    // The clock of every timing decision (re-open guard, wheel, caret); tests replace it.
    std::function<uint64_t()> tickCount = [] { return GetTickCount64(); };
    // The caret's blink time and timeout, read at each opening; tests replace it.
    std::function<CaretTiming()> caretTiming = SystemCaretTiming;
    // What a tile click and the footer start; tests record instead of launching.
    std::function<EntryLaunch(const InstalledApp&)> planLaunch = PlanEntryLaunch;
    std::function<bool(const EntryLaunch&)> startLaunch = [](const EntryLaunch& launch) {
        return StartEntryLaunch(launch);
    };
    std::function<bool(const std::wstring&, const std::wstring&)> launchApp =
        [](const std::wstring& target, const std::wstring& arguments) { return LaunchApp(target, arguments); };
    std::function<void()> openSettings = [] {
        ShellExecuteW(nullptr, L"open", L"ms-settings:", nullptr, nullptr, SW_SHOWNORMAL);
    };
    // The input method behind the search box; tests play one.
    ImeOps imeOps = DefaultImeOps();

private:
    static const platform::WindowBinding<AllAppsWindow> kWindowBinding;
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool HandleInput(UINT message, WPARAM wParam, LPARAM lParam);
    void SearchEdited();
    void ClearSearch();
    void CloseFolder();
    void FilterChanged();
    void FocusSearch(bool placeIme);
    // A key, click or focus change: the caret shows and blinks again until the timeout.
    void RestartCaretBlink();
    void OnPointerMove(float x, float y);
    void OnPointerDown(float x, float y);
    void OnRelease(float x, float y);
    void OnClick(float x, float y);
    bool OnKeyDown(WPARAM key);
    void OnChar(wchar_t unit);
    void PasteFromClipboard();
    void OnImeComposition(LPARAM flags);
    void EnsureWindow();
    void BuildVisualTree();
    void ApplyTintIfChanged(bool force, bool* changed);
    void PlaceVisuals();
    void FullRefresh();
    bool TileSlotsBuilt() const { return tileSlots.size() >= static_cast<size_t>(kSlotsPerPage); }
    bool GlassDark() const { return Glass().dark; }
    void FireRequestFrame() {
        if (callbacks.onRequestFrame) callbacks.onRequestFrame();
    }
};
