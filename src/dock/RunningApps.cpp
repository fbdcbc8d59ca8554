/*
 * Builds the dock's list of running applications from the top-level windows, asking everything
 * through a WindowQueries, so the same logic runs on the system's answers or on any others given
 * to it. Each window that CountsAsAppWindow accepts is grouped under a key. The key is the
 * normalised AppUserModelID when the window has one, and otherwise the normalised image path.
 * Windows of the modern-app frame host that have no ID are grouped by their title instead. Groups
 * keep the order in which they were first seen. Each group records its windows, whether one of
 * them is the foreground, and whether all of them are minimised.
 */
#include "dock/RunningApps.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "config/PathText.h"
#include "dock/AppLabel.h"
#include "dock/WindowTracker.h"

namespace {

// The names are matched exactly, so each must be written here in the same form that
// FileNameOf(NormalizePathKey(...)) produces.
constexpr std::array<std::wstring_view, 27> kExcludedProcesses = {
    L"textinputhost.exe",
    L"searchhost.exe",
    L"searchapp.exe",
    L"startmenuexperiencehost.exe",
    L"shellexperiencehost.exe",
    L"lockapp.exe",
    L"systemsettingsbroker.exe",
    L"runtimebroker.exe",
    L"widgets.exe",
    L"widgetservice.exe",
    L"gamebar.exe",
    L"nvidiaoverlay.exe",
    L"nvdisplay.container.exe",
    L"conhost.exe",
    L"openconsole.exe",
    L"dllhost.exe",
    L"sihost.exe",
    L"ctfmon.exe",
    L"dwm.exe",
    L"smartscreen.exe",
    L"securityhealthsystray.exe",
    L"useroobebroker.exe",
    L"screenclippinghost.exe",
    L"shellhost.exe",
    L"crossdeviceresume.exe",
    L"phoneexperiencehost.exe",
    L"backgroundtaskhost.exe",
};

// Every frame window of the modern-app host belongs to a different app; only
// the title tells them apart.
constexpr std::wstring_view kFrameHostName = L"applicationframehost.exe";

// Tests run from cheapest to costliest. imagePath is filled only once the window passes the style,
// cloak, shell and area tests, so a false return may leave it empty or set.
bool CountsAsAppWindow(const WindowQueries& q, HWND hwnd, const std::vector<HWND>& ownWindows, DWORD ownProcessId,
                       std::wstring& imagePath) {
    // Visible first: most top-level windows are hidden, and a hidden one then
    // costs one question instead of two, twice a second where the dock re-scans.
    if (!q.isVisible(hwnd) || !q.isWindow(hwnd)) return false;
    if (std::find(ownWindows.begin(), ownWindows.end(), hwnd) != ownWindows.end()) return false;
    // This excludes every window of the dock's own process, not only those listed in ownWindows.
    if (q.processId(hwnd) == ownProcessId) return false;

    const DWORD ex = q.exStyle(hwnd);
    const bool appWindow = (ex & WS_EX_APPWINDOW) != 0;
    // A no-activate window is excluded even when it carries WS_EX_APPWINDOW.
    if (ex & WS_EX_NOACTIVATE) return false;
    // WS_EX_APPWINDOW overrides both the tool-window exclusion and the owned-window exclusion.
    if ((ex & WS_EX_TOOLWINDOW) && !appWindow) return false;
    if (q.owner(hwnd) && !appWindow) return false;

    if (q.isCloaked(hwnd)) return false;
    if (q.isShellWindowClass(hwnd)) return false;

    // Minimised windows are parked off screen with odd rectangles; they still count.
    RECT rect{};
    const bool hasArea = q.windowRect(hwnd, &rect) && rect.left < rect.right && rect.top < rect.bottom;
    // An unreadable or empty rectangle excludes a window unless it is minimised.
    if (!hasArea && !q.isIconic(hwnd)) return false;

    imagePath = q.imagePath(hwnd);
    if (imagePath.empty()) return false;
    if (IsExcludedProcessName(FileNameOf(NormalizePathKey(imagePath)))) return false;

    // The window must have either a title or a caption.
    return q.titleLength(hwnd) != 0 || (q.style(hwnd) & WS_CAPTION) != 0;
}

}  // namespace

bool IsExcludedProcessName(std::wstring_view name) {
    return std::find(kExcludedProcesses.begin(), kExcludedProcesses.end(), name) != kExcludedProcesses.end();
}

std::vector<RunningApp> CollectRunningApps(const WindowQueries& q, const std::vector<HWND>& ownWindows,
                                           DWORD ownProcessId) {
    std::vector<RunningApp> groups;
    // Maps each key to its group's index in groups, so a later window of the same application
    // joins the group that already exists.
    std::unordered_map<std::wstring, size_t> indexByKey;
    const HWND foreground = q.foregroundWindow();

    for (HWND hwnd : q.topLevelWindows()) {
        std::wstring imagePath;
        if (!CountsAsAppWindow(q, hwnd, ownWindows, ownProcessId, imagePath)) continue;

        const std::wstring appId = q.appUserModelId(hwnd);
        const std::wstring pathKey = NormalizePathKey(imagePath);
        std::wstring key = appId.empty() ? pathKey : NormalizePathKey(appId);
        // Giving each frame-host window a title key keeps one app per frame host window instead of
        // merging every hosted app into a single group.
        if (appId.empty() && pathKey.size() > 23 && pathKey.find(kFrameHostName) != std::wstring::npos) {
            key = L"uwp::" + NormalizePathKey(q.title(hwnd));
        }

        const bool isForeground = hwnd == foreground;
        auto found = indexByKey.find(key);
        if (found == indexByKey.end()) {
            RunningApp app;
            app.key = key;
            app.exePath = imagePath;
            app.label = AppLabelFromPath(imagePath);
            // A label taken from the frame host's path would name the host; the window's title
            // replaces it when the title is non-empty.
            if (app.label == L"ApplicationFrameHost") {
                std::wstring title = q.title(hwnd);
                if (!title.empty()) app.label = std::move(title);
            }
            app.windows.push_back(hwnd);
            app.isForeground = isForeground;
            // key is moved only after app.key has taken its copy.
            indexByKey.emplace(std::move(key), groups.size());
            groups.push_back(std::move(app));
        } else {
            RunningApp& app = groups[found->second];
            app.windows.push_back(hwnd);
            // A group is foreground when any of its windows is the foreground window.
            if (isForeground) app.isForeground = true;
        }
    }

    for (RunningApp& app : groups) {
        // The group counts as minimised only when every one of its windows is iconic, and such a
        // group is never reported as the foreground.
        app.allMinimized = !app.windows.empty() &&
                           std::all_of(app.windows.begin(), app.windows.end(), [&](HWND h) { return q.isIconic(h); });
        if (app.allMinimized) app.isForeground = false;
    }
    return groups;
}

std::vector<RunningApp> EnumerateRunningApps(const WindowTracker& tracker) {
    // Excludes the tracker's own windows and every window of this process.
    return CollectRunningApps(SystemWindowQueries(), tracker.ownWindows, GetCurrentProcessId());
}
