#pragma once
// The application object: owns every window and service of the program. The
// entry point builds exactly one, calls Initialize once, drives IsAnimating and
// Tick from its frame loop and calls Shutdown when the loop ends.
//
// The dock is drawn in one window and hit-tested in another: the visual window
// is a click-through band across the bottom of the dock monitor that carries
// the composition tree; the input window is a small top-most tool window kept
// over the glass, which receives every mouse, hotkey, timer and private message.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "allapps/AllAppsWindow.h"
#include "apps/CompositionIconHost.h"
#include "apps/IconLoader.h"
#include "config/DockConfig.h"
#include "config/Paths.h"
#include "dock/DockCloseWatch.h"
#include "dock/DockConfigChanges.h"
#include "dock/DockDropTarget.h"
#include "dock/DockHoverLabel.h"
#include "dock/DockIconRow.h"
#include "dock/DockItemVisual.h"
#include "dock/DockLayout.h"
#include "dock/DockModel.h"
#include "dock/DockPress.h"
#include "dock/DockRestLog.h"
#include "dock/DockShellActions.h"
#include "dock/LabelSurfaceCache.h"
#include "dock/LaunchBounce.h"
#include "dock/LiveConfig.h"
#include "dock/RunningWindowSync.h"
#include "settings/SettingsWindow.h"
#include "dock/TaskbarHideSchedule.h"
#include "platform/WindowBase.h"
#include "render/CompositionHost.h"
#include "render/GlassLayer.h"
#include "render/MacMenuWindow.h"
#include "render/GraphicsDevice.h"
#include "render/Spring.h"
#include "topbar/TopBarWindow.h"

constexpr UINT WM_DOCK_SCAN_WINDOWS = 0x803F;
constexpr UINT WM_DOCK_CREATE_TOP_BAR = 0x8040;
// The bar's window stands: it is filled and placed now, apart from its making.
constexpr UINT WM_DOCK_PLACE_TOP_BAR = 0x8045;
// Answers with the bytes of pixels our own buffers hold (for the benchmarks).
constexpr UINT WM_DOCK_PIXEL_BYTES = 0x8041;
// The device has drawn for the first time: what waited for it is painted now.
constexpr UINT WM_DOCK_DEVICE_READY = 0x8043;

class GraphicsDeviceStart;

class DockWindow {
public:
    // Timers of the input window.
    enum : UINT_PTR {
        kRefreshTimer = 1,
        kIdleTrimTimer = 2,
        kRevealTimer = 3,
        kFullscreenTimer = 4,
        kDeviceCheckTimer = 5,
        kWatchdogTimer = 6,
        kAutoStartTimer = 7,
        kPriorityTimer = 8,
        kTaskbarHideTimer = 9,
        kTestAllAppsTimer = 10,
        kLabelWarmTimer = 11,
        kConfigSaveTimer = 12,
    };
    // The first hide of the taskbar follows the first frame, the top bar and the
    // window list (timers come after posted messages); while the watchdog is
    // still starting it looks again every kWatchdogPollMs.
    static constexpr UINT kFirstHideDelayMs = 10;
    static constexpr UINT kWatchdogPollMs = TaskbarHideSchedule::kWatchdogPollMs;

    DockWindow() {
        icons.composition = &composition;
        icons.iconLoader = &iconLoader;
        label.composition = &composition;
        label.graphics = &graphics;
        WireLiveConfig();
    }
    ~DockWindow();
    DockWindow(const DockWindow&) = delete;
    DockWindow& operator=(const DockWindow&) = delete;

    // The whole start-up; false means the program cannot run.
    bool Initialize(HINSTANCE instance, bool keepTaskbar);
    bool IsAnimating();
    void Tick(float dt);
    // Runs once; a second call does nothing.
    void Shutdown();

    void OpenSettings();
    void ToggleAllApps();
    void ToggleNativeTaskbar();
    void LeaveTaskbarForThisRun();
    void ArmIdleTrimTimer();

    // Starts the launch hop of an item.
    void StartBounce(int64_t itemId);

    // The click action of an item: launch, raise, cycle or minimise.
    void ActivateItem(int index, bool fromMenu = false);
    void LeaveIfPointerOutside();
    // index -1 is the glass; runs the chosen command once the menu closes.
    void ShowContextMenu(int index, POINT screen);
    void BeginDragVisual();
    // The dock's side of the file drop target.
    void DragFilesOver(POINT screen);
    void DragFilesLeave();
    void PinDroppedFiles(const std::vector<std::wstring>& paths, POINT screen);

    HWND InputWindow() const { return inputWindow; }
    HWND VisualWindow() const { return visualWindow; }
    bool IsShutDown() const { return shutDown; }
    // The start took a close while it waited for the device and ended there:
    // the program ends as after any close.
    bool ClosedDuringStart() const { return closeWatch.closedDuringStart; }
    const DockConfig& Config() const { return liveConfig.Config(); }
    // Every change of the configuration goes through it.
    LiveConfig& Configuration() { return liveConfig; }
    const DockModel& Model() const { return model; }
    const std::vector<DockItemVisual>& ItemVisuals() const { return icons.visuals; }
    const RECT& InputRect() const { return inputRect; }
    CompositionHost& Composition() { return composition; }
    const TopBarWindow& TopBar() const { return topBar; }
    const AllAppsWindow& AllApps() const { return allApps; }
    SettingsWindow& Settings() { return settings; }
    TaskbarHider& Hider() { return taskbar.hider; }
    const MacMenuWindow& Menu() const { return menu; }
    // Null before start-up, after shutdown and when registration failed.
    IDropTarget* DropTarget() const { return dropTarget; }
    bool IsDragging() const { return press.dragging; }
    bool HasUnpinIntent() const { return press.unpinIntent; }
    int DropIndex() const { return dropIndex; }
    const std::wstring& LabelText() const { return label.text; }
    const LabelSurfaceCache& LabelSurfaces() const { return label.surfaces; }
    // The hover label's opacity, 0 (gone) to 1.
    float LabelFade() const { return label.fade; }
    IconLoader& Icons() { return iconLoader; }
    // The pixel size the icons are drawn at: their largest magnified size.
    int IconPixelSize() const;
    // Labels and settings pages are still being painted ahead while the dock rests.
    bool WarmingLabels() const { return warmingLabels; }

    // What clicks and menu commands do to other programs; tests watch them.
    DockShellActions shellActions;

    // Where the configuration file is; tests point it at their own folder.
    std::function<std::wstring()> configPathSource = GetConfigPath;
    // The calls that make the shared factories; tests play failing ones.
    GraphicsFactoryCalls factoryCalls = RealGraphicsFactoryCalls();
    // The device's creation call, when set; tests play a machine without any
    // device.
    CreateD3DDeviceCall createD3DDevice;
    // Diagnostics: when set, the composed frame is written there (a BMP) each
    // time the dock has come to rest.
    std::wstring frameDumpPath;

    static const platform::WindowBinding<DockWindow> kInputWindowBinding;

private:
    // The start-up steps in order; Initialize turns their exceptions into false.
    // Each step below is one of them (DockWindowStartup.cpp).
    bool RunStartup(HINSTANCE instance, bool keepTaskbar);
    // The windows follow each change of the live configuration and its save.
    void WireLiveConfig();
    void FollowConfigChanges(const DockConfigChanges& changes);
    // Waits for the device made on its worker, answering what is sent to this
    // thread meanwhile and taking a close; false when the start is to end.
    bool WaitForDevice(GraphicsDeviceStart& deviceStart, ULONGLONG startedAt);
    void PrepareGlassBackdrop();
    void StartIconLoader();
    bool BuildGlassAndLayers();
    void InitializeTopBar();
    void WireAllApps();
    void ShowFirstFrame();
    // The device's warm-up, the posted and timed rest of the start, the launcher.
    void StartAfterFirstFrame(float cachedLuma);
    LRESULT HandleInputMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void HandleTimer(UINT_PTR id);
    void HandlePointerMessage(UINT message, LPARAM lParam);
    void OnPointerMove(POINT client);
    void StepDrag();
    void OnLeftButtonDown(POINT client);
    void OnLeftButtonUp();
    void OnPointerLeave();
    void OnMiddleButtonUp(POINT client);
    int HitTestClient(POINT client) const;
    void EndPressAsCaptureLoss();
    void RunMenuCommand(int command, int64_t itemId);
    void RefreshWindowList();
    void PinInstalledApp(const InstalledApp& app);
    void RestoreDefaults();
    void RequestFrame();
    bool AnythingMoving() const;

    DockLayoutInput BuildLayoutInput() const;
    void ApplyLayout();
    // The item under a pointer that has not moved, for a layout that has.
    void HitTestStillPointer();
    // 1 while the item under the pointer has a label to show (or a drag shows
    // the unpin hint), else 0.
    float LabelTarget() const;
    using IconLookup = DockIconRow::Lookup;
    void RebuildVisuals(IconLookup lookup = IconLookup::Now) {
        icons.Rebuild(model.items, IconPixelSize(), Config().useMacIcons, lookup);
    }
    void DrawOverlay(int hoverItem, const DockLayoutResult& result);
    void UpdateAutoHide();
    void UpdateFullscreenWatch();
    void UpdateMonitorMetrics();
    bool CheckDevice();
    bool CreateWindows();
    // The start-up steps that need no graphics device, run while its worker
    // still makes it.
    void StartWindowTracking();
    void RegisterDropTarget();
    void RegisterHotkeysAndTimers();

    // ---- members, in the order they are built ----
    HINSTANCE instance = nullptr;
    HWND visualWindow = nullptr;
    HWND inputWindow = nullptr;
    HMONITOR monitor = nullptr;
    uint32_t dpi = 96;
    float scale = 1.0f;
    float screenWidth = 1280.0f;
    float bandHeight = 200.0f;
    int32_t originX = 0;
    int32_t originY = 0;
    LiveConfig liveConfig;
    DockModel model;
    DockLayoutResult layout;
    GraphicsDevice graphics;
    CompositionHost composition;
    GlassLayer glass;
    CompositionIconHost iconHost{composition};
    IconGraphics iconGraphics;
    IconLoader iconLoader;
    RunningWindowSync runningWindows;
    TaskbarHideSchedule taskbar;
    MacMenuWindow menu;
    TopBarWindow topBar;
    AllAppsWindow allApps;
    SettingsWindow settings;
    // Shared with OLE: the dock holds one reference until shutdown.
    vantreel::DockDropTarget* dropTarget = nullptr;
    DockHoverLabel label;
    DockIconRow icons;
    LaunchBounceMap bounces;
    bool hovering = false;
    DockRestLog restLog;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    Spring magnifySpring{0.0f, 0.0f, 0.0f, 420.0f, 28.0f};
    int32_t hoverIndex = -1;
    bool dirty = true;
    bool warmingLabels = false;
    DockPress press;
    int32_t dropIndex = -1;
    UINT shellHookMessage = 0;
    UINT taskbarCreatedMessage = 0;
    UINT leaveTaskbarMessage = 0;
    RECT inputRect = {0, 0, 0, 0};        // where the input window belongs
    RECT placedInputRect = {0, 0, 0, 0};  // where it was last put
    bool fullscreenOverlap = false;
    bool revealed = false;
    bool menuOpen = false;
    Spring hideSpring{0.0f, 0.0f, 0.0f, 320.0f, 26.0f};
    bool shutDown = false;
    DockCloseWatch closeWatch;
};
