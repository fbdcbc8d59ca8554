// Time from Alt+Space to page 0 on the screen, with a Start menu of 2000
// entries (150 folders), its catalog.bin from the last run and the hidden
// prebuild done; then the same for a reopen. The program runs from a copy in a
// temporary folder. Target: 100 ms.
// Then the first visit of every page of 2,000 real shortcuts in the Start
// menu, none of whose icons was ever extracted: the longest stretch for which
// the launcher's UI thread did not answer, from each page turn until its icons
// had time to arrive, against a bare present of the panel's size. Target:
// 16 ms. Beside it, the same without the moments a bare window of the
// bench, pinged alike meanwhile, did not answer either.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AllAppsBenchCatalog.h"
#include "BenchBarePresent.h"
#include "BenchShortcutCopies.h"
#include "BenchTiming.h"
#include "allapps/AllAppsGeometry.h"
#include "apps/AppCatalog.h"
#include "apps/CatalogCache.h"
#include "config/DockConfig.h"
#include "config/Paths.h"
#include "support/KeyPresses.h"
#include "support/ScreenDc.h"

namespace {

using testing_support::PressAltSpace;

std::wstring ExeFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L'\\'));
}

std::string ReadAll(const std::wstring& path) {
    std::string text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

// Distinct colours of the screen in a rectangle.
size_t ScreenColours(const RECT& r) {
    std::set<uint32_t> colours;
    for (uint32_t pixel : CaptureScreenDc(r)) colours.insert(pixel & 0xFFFFFF);
    return colours.size();
}

double Now(const LARGE_INTEGER& frequency) {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Milliseconds from the key press to the first tile row on the screen; -1 on
// time-out, which only guards against a panel that never shows.
double TimeOpen(HWND panel, const RECT& firstRow, const LARGE_INTEGER& frequency) {
    const double start = Now(frequency);
    PressAltSpace();
    while (Now(frequency) - start < bench::kLeastWaitMs) {
        if (IsWindowVisible(panel) && ScreenColours(firstRow) >= 20) return Now(frequency) - start;
        Sleep(1);
    }
    return -1;
}

PROCESS_INFORMATION StartProgram(const std::wstring& folder, const std::wstring& exe) {
    DeleteFileW((folder + L"\\vantreel.log").c_str());
    std::wstring commandLine = L"\"" + exe + L"\" --debug-log";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        process = {};
    }
    return process;
}

void EndProgram(PROCESS_INFORMATION& process) {
    HWND input = FindWindowW(L"VantreelInputWindow", nullptr);
    if (input) PostMessageW(input, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    process = {};
}

// Waits for `text` in the log after the first `after`; false on time-out.
bool WaitForLog(const std::wstring& log, const char* after, const char* text, double ms,
                const LARGE_INTEGER& frequency) {
    const double start = Now(frequency);
    while (Now(frequency) - start < ms) {
        const std::string all = ReadAll(log);
        const size_t from = after ? all.find(after) : 0;
        if (from != std::string::npos && all.find(text, from) != std::string::npos) return true;
        Sleep(20);
    }
    return false;
}

constexpr int kShortcuts = 2000;
const wchar_t kShortcutPrefix[] = L"VtBench App ";

std::filesystem::path ProgramsFolder() {
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

void RemoveShortcuts(const std::filesystem::path& targets) {
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(ProgramsFolder(), ec)) {
        if (item.path().filename().wstring().rfind(kShortcutPrefix, 0) == 0) std::filesystem::remove(item.path(), ec);
    }
    std::filesystem::remove_all(targets, ec);
}

// The Programs folder holding `catalog`: a shortcut per entry and a folder of
// shortcuts per folder entry, each to an empty target of its own, made as
// copies of one. `made` gets what it put into the Programs folder, also when
// it fails.
bool MakeStartMenuOf(const std::vector<InstalledApp>& catalog, const std::filesystem::path& targets,
                     std::vector<std::filesystem::path>& made) {
    const bench::ShortcutCopies copies(targets, "app");
    if (!copies.Ready()) return false;
    const std::filesystem::path programs = ProgramsFolder();
    std::error_code ec;
    int number = 0;
    for (const InstalledApp& entry : catalog) {
        made.push_back(programs / (entry.isFolder ? entry.name : entry.name + L".lnk"));
        bool ok = true;
        if (entry.isFolder) {
            std::filesystem::create_directory(made.back(), ec);
            for (const InstalledApp& member : entry.children) {
                ok = copies.Make(made.back() / (member.name + L".lnk"), number++) && ok;
            }
        } else {
            ok = copies.Make(made.back(), number++);
        }
        if (!ok) return false;
    }
    return true;
}

// Shortcuts at the top of the Start menu (a folder there would be one tile),
// each to a target of its own.
bool MakeShortcuts(const std::filesystem::path& targets) {
    std::vector<InstalledApp> shortcuts(kShortcuts);
    for (int i = 0; i < kShortcuts; ++i) {
        wchar_t number[16];
        swprintf(number, 16, L"%04d", i);
        shortcuts[static_cast<size_t>(i)].name = kShortcutPrefix + std::wstring(number);
    }
    std::vector<std::filesystem::path> made;
    return MakeStartMenuOf(shortcuts, targets, made);
}

void RemovePaths(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& targets) {
    std::error_code ec;
    for (const std::filesystem::path& path : paths) std::filesystem::remove_all(path, ec);
    std::filesystem::remove_all(targets, ec);
}

// The first part: Alt+Space to page 0, first open and reopen; false when it
// could not time them.
bool MeasureOpens(const std::wstring& folder, const std::wstring& exe, const LARGE_INTEGER& frequency) {
    // The program checks the catalog of its last run against the Start menu
    // and drops what is not there, so the Start menu holds the catalog.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path targets = std::filesystem::path(temp) / L"vantreel-open-targets";
    std::vector<std::filesystem::path> made;
    if (!MakeStartMenuOf(BenchCatalog(), targets, made)) {
        std::printf("cannot make the Start menu\n");
        RemovePaths(made, targets);
        return false;
    }
    const std::vector<InstalledApp> catalog = EnumerateInstalledApps();
    SaveCatalogCache(catalog);

    PROCESS_INFORMATION process = StartProgram(folder, exe);
    if (!process.hProcess) {
        std::printf("cannot start the program\n");
        RemovePaths(made, targets);
        return false;
    }
    const std::wstring log = folder + L"\\vantreel.log";
    const double started = Now(frequency);
    const bool prebuilt = WaitForLog(log, nullptr, "AllApps prewarm: visuals prebuilt", 60000, frequency);
    const double prebuiltAt = Now(frequency) - started;
    // The opens are timed once the program's own look at the Start menu is over.
    const bool rebuilt = prebuilt && WaitForLog(log, nullptr, "AllApps prewarm: catalog ready", 60000, frequency);
    HWND panel = FindWindowW(L"VantreelAllAppsWindow", nullptr);
    RECT window = {};
    if (!rebuilt || !panel || !GetWindowRect(panel, &window)) {
        std::printf("no prebuilt panel (%llu entries)\n", static_cast<unsigned long long>(catalog.size()));
        EndProgram(process);
        RemovePaths(made, targets);
        return false;
    }
    std::printf("prebuilt %.0f ms after the start, Start menu read again after %.0f ms\n", prebuiltAt,
                Now(frequency) - started);
    const float s = static_cast<float>(window.right - window.left) / 812.0f;
    const AllAppsGrid grid = GridFor(780.0f, 572.0f, s);
    const RECT firstRow = {window.left + static_cast<LONG>((kAllAppsInsetDip + kGridLeft) * s),
                           window.top + static_cast<LONG>((kAllAppsInsetDip + kGridTop) * s),
                           window.left + static_cast<LONG>((kAllAppsInsetDip + kGridLeft + 6 * grid.cellWidth) * s),
                           window.top + static_cast<LONG>((kAllAppsInsetDip + kGridTop + grid.cellHeight) * s)};
    const double first = TimeOpen(panel, firstRow, frequency);
    PressAltSpace();
    bench::WaitFor([&] { return !IsWindowVisible(panel); });
    // The program takes a press within 250 ms of its close, by its own clock, as
    // the click that closed: the close came before the hide seen here.
    Sleep(300);
    const double again = TimeOpen(panel, firstRow, frequency);
    std::printf("Alt+Space to page 0 on the screen, %llu entries: first open %.1f ms, reopen %.1f ms (target 100 ms)\n",
                static_cast<unsigned long long>(catalog.size()), first, again);

    EndProgram(process);
    // The second part starts with a new log: this one is kept beside it, for
    // what a slow first open waited on.
    MoveFileExW(log.c_str(), (folder + L"\\vantreel-open.log").c_str(), MOVEFILE_REPLACE_EXISTING);
    DeleteFileW(CatalogCachePath().c_str());
    RemovePaths(made, targets);
    return first >= 0 && again >= 0;
}

// One ping: when it was sent and how long the answer took, in ms.
struct Ping {
    double sent = 0;
    double took = 0;
};

// Pings `window` about every millisecond for `ms`.
std::vector<Ping> PingFor(HWND window, double ms, const LARGE_INTEGER& frequency) {
    std::vector<Ping> pings;
    const double start = Now(frequency);
    while (Now(frequency) - start < ms) {
        const double before = Now(frequency);
        DWORD_PTR result = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &result);
        pings.push_back({before, Now(frequency) - before});
        Sleep(1);
    }
    return pings;
}

// A window of the bench's own, on a thread of its own, pinged alike by
// another all the while. Under Wine every process's messages now and then
// stall together, for up to a tenth of a second (a bare program pinging its
// own window sees the same): a launcher's stretch that the bare window
// shared at the same moment is the machine's, not the launcher's.
class BareWindowPings {
public:
    explicit BareWindowPings(const LARGE_INTEGER& frequency) : frequency_(frequency) {
        HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        owner_ = std::thread([this, made] {
            WNDCLASSW windowClass = {};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"VantreelBenchBarePing";
            RegisterClassW(&windowClass);
            window_ = CreateWindowW(windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    windowClass.hInstance, nullptr);
            SetEvent(made);
            MSG msg;
            while (window_ && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        });
        WaitForSingleObject(made, INFINITE);
        CloseHandle(made);
        pinger_ = std::thread([this] {
            while (!stop_.load()) {
                std::vector<Ping> some = PingFor(window_, 50, frequency_);
                std::lock_guard<std::mutex> lock(mutex_);
                pings_.insert(pings_.end(), some.begin(), some.end());
            }
        });
    }
    ~BareWindowPings() {
        stop_.store(true);
        pinger_.join();
        PostMessageW(window_, WM_QUIT, 0, 0);
        owner_.join();
    }
    // The pings the bare window took over `ms` to answer.
    std::vector<Ping> Stalls(double ms) {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<Ping> stalls;
        std::copy_if(pings_.begin(), pings_.end(), std::back_inserter(stalls),
                     [ms](const Ping& p) { return p.took > ms; });
        return stalls;
    }
    double Longest() {
        std::lock_guard<std::mutex> lock(mutex_);
        double longest = 0;
        for (const Ping& ping : pings_) longest = std::max(longest, ping.took);
        return longest;
    }

private:
    LARGE_INTEGER frequency_;
    HWND window_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<Ping> pings_;
    std::thread owner_, pinger_;
};

void MeasurePageVisits(const std::wstring& folder, const std::wstring& exe, const LARGE_INTEGER& frequency) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::filesystem::path targets = std::filesystem::path(temp) / L"vantreel-bench-targets";
    RemoveShortcuts(targets);
    const double made = Now(frequency);
    if (!MakeShortcuts(targets)) {
        std::printf("cannot make the shortcuts\n");
        RemoveShortcuts(targets);
        return;
    }
    std::printf("made %d shortcuts in %.0f ms\n", kShortcuts, Now(frequency) - made);
    // Nothing known beforehand: no catalog, no icon extracted before.
    DeleteFileW(CatalogCachePath().c_str());
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(GetCacheDirectory()) / L"iconcache", ec);

    PROCESS_INFORMATION process = StartProgram(folder, exe);
    const std::wstring log = folder + L"\\vantreel.log";
    HWND panel = nullptr;
    RECT window = {};
    if (!process.hProcess ||
        !WaitForLog(log, "AllApps prewarm: catalog ready", "AllApps prewarm: visuals prebuilt", 120000, frequency) ||
        !(panel = FindWindowW(L"VantreelAllAppsWindow", nullptr)) || !GetWindowRect(panel, &window)) {
        std::printf("no prebuilt panel with the shortcuts\n");
        if (process.hProcess) EndProgram(process);
        RemoveShortcuts(targets);
        return;
    }
    const double bare =
        bench::BarePresentMs(window.left, window.top, window.right - window.left, window.bottom - window.top);
    PressAltSpace();
    bench::WaitFor([&] { return IsWindowVisible(panel) != FALSE; }, bench::kLeastWaitMs, 5);
    Sleep(1500);  // page 0's icons have their time to come, as each page visit below has
    std::vector<std::vector<Ping>> pages;
    {
        BareWindowPings bareWindow(frequency);
        for (int page = 1; page < (kShortcuts + 23) / 24; ++page) {
            PostMessageW(panel, WM_KEYDOWN, VK_RIGHT, 0);
            pages.push_back(PingFor(panel, 1200, frequency));
        }
        EndProgram(process);
        RemoveShortcuts(targets);
        DeleteFileW(CatalogCachePath().c_str());
        // Each page's longest stretch, and the same without the pings the
        // bare window took over 16 ms to answer beside.
        const std::vector<Ping> bareStalls = bareWindow.Stalls(16.0);
        const auto shared = [&](const Ping& ping) {
            return std::any_of(bareStalls.begin(), bareStalls.end(), [&](const Ping& bare) {
                return bare.sent < ping.sent + ping.took && ping.sent < bare.sent + bare.took;
            });
        };
        std::vector<double> stretches, ownStretches;
        for (const std::vector<Ping>& pings : pages) {
            double longest = 0, own = 0;
            for (const Ping& ping : pings) {
                longest = std::max(longest, ping.took);
                if (ping.took > own && !shared(ping)) own = ping.took;
            }
            stretches.push_back(longest);
            ownStretches.push_back(own);
        }
        std::sort(stretches.begin(), stretches.end());
        std::sort(ownStretches.begin(), ownStretches.end());
        const double longest = stretches.empty() ? 0.0 : stretches.back();
        std::printf(
            "first visit of %llu pages of %d shortcuts, longest UI-thread stretch: median %.1f ms, max %.1f ms "
            "(target 16 ms); bare present %.1f ms, max / bare %.1f\n",
            static_cast<unsigned long long>(stretches.size()), kShortcuts, bench::Percentile(stretches, 0.5), longest,
            bare, bare > 0.0 ? longest / bare : 0.0);
        // One slow page sets the maximum: how many were over two frames, and
        // the longest few, tell a lone one from a pattern.
        const auto over = std::count_if(stretches.begin(), stretches.end(), [](double ms) { return ms > 33.0; });
        std::printf("pages over 33 ms: %lld; the longest:", static_cast<long long>(over));
        for (size_t i = stretches.size(); i > 0 && i + 5 > stretches.size(); --i)
            std::printf(" %.1f", stretches[i - 1]);
        std::printf(" ms\n");
        std::printf(
            "a bare window of the bench pinged alike meanwhile: longest %.1f ms; the launcher's longest stretch "
            "where the bare window answered within 16 ms: median %.1f ms, max %.1f ms\n",
            bareWindow.Longest(), bench::Percentile(ownStretches, 0.5),
            ownStretches.empty() ? 0.0 : ownStretches.back());
    }
}

}  // namespace

int main() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"vantreel-allapps-open";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring exe = folder + L"\\vantreel.exe";
    if (!CopyFileW((ExeFolder() + L"\\vantreel.exe").c_str(), exe.c_str(), FALSE)) {
        std::printf("cannot copy the program\n");
        return 1;
    }
    DockConfig config;
    config.hideTaskbar = false;
    config.theme = 1;
    const std::string json = DockConfig::ToJson(config);
    HANDLE file =
        CreateFileW((folder + L"\\vantreel.json").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, json.data(), static_cast<DWORD>(json.size()), &written, nullptr);
    CloseHandle(file);
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const bool opened = MeasureOpens(folder, exe, frequency);
    MeasurePageVisits(folder, exe, frequency);
    return opened ? 0 : 1;
}
