// How fast the bar's drop-down panel opens, per kind.
//  1. In process, with the machine's real answers and with recorded ones:
//     Show to its first present (the frame goes out before the window shows),
//     and the parts of it: RefreshData, the paint, compose and present.
//  2. In the program, started as dock_idle starts it: a SendInput click on the
//     bar item until the panel's pixels show on the polled screen.
// Median and p95 of each. Beside them, in the same run, the bare present of a
// layered window of the panel's size (the least the platform does to show
// it): the target is Show to first present, and click to pixels, at most 50 ms
// more than that; the calendar's paint at most 4 ms after its first opening.
//   popover_open.exe [runs]
#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "BenchBarePresent.h"
#include "BenchProgramLog.h"
#include "BenchTiming.h"
#include "BenchWifiNetworks.h"
#include "config/Paths.h"
#include "render/CompositionHost.h"
#include "render/GraphicsDevice.h"
#include "support/ScreenDc.h"
#include "topbar/TopBarPopover.h"

namespace {

const PopoverKind kKinds[] = {PopoverKind::Sound,   PopoverKind::Wifi,          PopoverKind::Bluetooth,
                              PopoverKind::Battery, PopoverKind::ControlCenter, PopoverKind::Calendar,
                              PopoverKind::TrayApps};
const char* const kKindNames[] = {"",        "sound",          "wifi",     "bluetooth",
                                  "battery", "control center", "calendar", "tray apps"};

// Answers as a busy machine gives them, without asking it.
void Record(PopoverServices& s) {
    vantreel::SystemStatusSnapshot status;
    status.volumeAvailable = true;
    status.batteryPercent = 57;
    status.batteryLifeSeconds = 7500;
    s.collectStatus = [status] { return status; };
    s.audioOutputDevices = [] {
        return std::vector<vantreel::AudioDevice>{
            {L"a", L"扬声器 (Realtek Audio)", true}, {L"b", L"耳机", false}, {L"c", L"显示器", false}};
    };
    vantreel::WifiPanelState wifi;
    wifi.adapterPresent = wifi.radioOn = wifi.connected = true;
    wifi.networks = bench::NineWifiNetworks();
    s.scanWifi = [wifi](bool) { return wifi; };
    s.bluetoothDevices = [] {
        return vantreel::BluetoothState{true, true, {{L"耳机", true, true}, {L"键盘", false, true}}};
    };
    s.powerSchemeSummary = [] { return vantreel::PowerModeInfo{true, L"平衡", false}; };
    s.hotspotStatus = [] { return vantreel::HotspotStatusInfo{true, false, 0}; };
    s.keepAwakeFlag = [] { return false; };
    s.desktopIconsVisible = [] { return true; };
    s.displayBrightness = [](HMONITOR) { return vantreel::BrightnessInfo{true, 70}; };
    std::vector<TrayIconInfo> tray;
    for (int i = 0; i < 3; ++i) {
        TrayIconInfo app;
        app.key = L"c:\\apps\\tool" + std::to_wstring(i) + L".exe";
        app.exePath = app.key;
        app.displayName = L"tool" + std::to_wstring(i);
        tray.push_back(app);
    }
    s.trayIcons = [tray] { return tray; };
    s.loadFileIcon = [](const std::wstring&, IWICImagingFactory*, int edge) {
        std::vector<uint8_t> pixels(static_cast<size_t>(edge) * edge * 4, 0);
        for (size_t p = 0; p < pixels.size(); p += 4) pixels[p + 1] = pixels[p + 3] = 255;
        return pixels;
    };
}

// The bare present of the last calendar panel measured in process.
double lastPanelBare = 0.0;

void Report(const char* what, const std::vector<double>& samples) {
    std::printf("  %-28s median %7.2f ms   p95 %7.2f ms\n", what, bench::Percentile(samples, 0.5),
                bench::Percentile(samples, 0.95));
}

void InProcess(bool recorded, int runs) {
    std::printf("%s answers, in process (%d runs per kind):\n", recorded ? "recorded" : "real", runs);
    HWND owner = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr, nullptr);
    GraphicsDevice graphics;
    CompositionHost host;
    if (!CreateGraphicsFactories(graphics) || !graphics.Create() || !host.Initialize(owner, graphics)) {
        std::printf("  no graphics device\n");
        return;
    }
    {
        TopBarPopover popover;
        popover.instance = GetModuleHandleW(nullptr);
        popover.device = &graphics;
        popover.host = &host;
        if (recorded) Record(popover.services);
        // Keep the measured window in front whatever else is active.
        popover.services.foregroundWindow = [&popover] { return popover.Window(); };
        DockConfig config;
        config.theme = kGlassThemeDark;
        const POINT anchor = {1800, 36};
        for (PopoverKind kind : kKinds) {
            std::vector<double> show, refresh, paint, present;
            for (int i = 0; i < runs + 2; ++i) {
                popover.Hide();
                bench::Pump();
                const double t0 = bench::NowMs();
                popover.Show(kind, nullptr, anchor, config, 1.0f);
                const double t1 = bench::NowMs();
                popover.RefreshData(kind == PopoverKind::Wifi);
                const double t2 = bench::NowMs();
                popover.Redraw();
                const double t3 = bench::NowMs();
                host.compositor.Commit();
                const double t4 = bench::NowMs();
                bench::Pump();
                if (i < 2) continue;  // the first opening builds the window and warms the caches
                show.push_back(t1 - t0);
                refresh.push_back(t2 - t1);
                paint.push_back(t3 - t2);
                present.push_back(t4 - t3);
            }
            RECT shown = {};
            GetWindowRect(popover.Window(), &shown);
            const double bare = bench::BarePresentMs(0, 300, shown.right - shown.left, shown.bottom - shown.top, 50);
            const double open = bench::Percentile(show, 0.5);
            std::printf(" %s\n", kKindNames[static_cast<int>(kind)]);
            Report("Show to first present", show);
            Report("RefreshData", refresh);
            Report("paint", paint);
            Report("compose + present", present);
            std::printf(
                "  bare present of %ldx%ld       median %7.2f ms   Show to first present - bare %.2f ms "
                "(target <= 50), ratio %.2f\n",
                shown.right - shown.left, shown.bottom - shown.top, bare, open - bare, bare > 0 ? open / bare : 0.0);
            if (kind == PopoverKind::Calendar) lastPanelBare = bare;
        }
        popover.Hide();
    }
    DestroyWindow(owner);
}

// ---- in the program ----

std::wstring Directory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L'\\'));
}

HWND FindWindowOf(DWORD pid, const wchar_t* className) {
    HWND found = nullptr;
    while ((found = FindWindowExW(nullptr, found, className, nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(found, &owner);
        if (owner == pid) return found;
    }
    return nullptr;
}

bool ItemSpan(const std::string& log, int id, int& left, int& right) {
    const size_t line = log.rfind("TopBar layout:");
    if (line == std::string::npos) return false;
    const std::string key = " " + std::to_string(id) + ":";
    const size_t at = log.find(key, line);
    if (at == std::string::npos || at > log.find('\n', line)) return false;
    return std::sscanf(log.c_str() + at + key.size(), "%d-%d", &left, &right) == 2;
}

// A small patch of the screen, as raw pixels.
std::vector<uint32_t> Patch(POINT at, int size) { return CaptureScreenDc({at.x, at.y, at.x + size, at.y + size}); }

void InProgram(int runs) {
    std::printf("in the program: SendInput click until the panel's pixels show (%d runs per item):\n", runs);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"vantreel_popover_bench";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring exe = folder + L"\\vantreel.exe";
    DeleteFileW((folder + L"\\vantreel.log").c_str());
    if (!CopyFileW((Directory() + L"\\vantreel.exe").c_str(), exe.c_str(), FALSE)) {
        std::printf("  cannot copy vantreel.exe\n");
        return;
    }
    const std::wstring startupLog = GetCacheDirectory() + L"\\startup.log";
    DeleteFileW(startupLog.c_str());
    std::wstring commandLine = L"\"" + exe + L"\" --keep-taskbar --debug-log";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                        &process)) {
        std::printf("  cannot start vantreel.exe\n");
        return;
    }
    HWND input = nullptr;
    for (int i = 0; i < 300 && !input; ++i) {
        Sleep(100);
        input = FindWindowOf(process.dwProcessId, L"VantreelInputWindow");
    }
    // Start-up work settles first: the program says when it has its window list and its bar.
    bench::WaitFor([&] { return bench::StartupSettled(startupLog); }, 60000, 20);
    // On a loaded machine the bar may come later: its layout line says it is there.
    std::string log = bench::ReadBytes(folder + L"\\vantreel.log");
    for (int i = 0; i < 60 && log.find("TopBar content painted") == std::string::npos; ++i) {
        Sleep(500);
        log = bench::ReadBytes(folder + L"\\vantreel.log");
    }
    struct Item {
        int id;
        const char* name;
    };
    for (const Item& item : {Item{7, "sound"}, Item{8, "wifi"}, Item{11, "control center"}, Item{12, "calendar"}}) {
        int left = 0, right = 0;
        if (!input || !ItemSpan(log, item.id, left, right)) {
            std::printf(" %s: not on the bar\n", item.name);
            continue;
        }
        const POINT centre = {(left + right) / 2, 16};
        // Where the panel's pixels will show: 40 px in from its top-right corner.
        const POINT probe = {std::min(right, GetSystemMetrics(SM_CXSCREEN) - 8) - 60, 36 + 20};
        std::vector<double> samples;
        for (int i = 0; i < runs + 1; ++i) {
            const std::vector<uint32_t> before = Patch(probe, 24);
            const double t0 = bench::NowMs();
            bench::ClickAt(centre);
            const bool shown = bench::WaitFor([&] { return Patch(probe, 24) != before; });
            const double t1 = bench::NowMs();
            if (shown && i > 0) samples.push_back(t1 - t0);
            Sleep(150);              // a user's pace between clicks, not a wait on the program
            bench::ClickAt(centre);  // a second click closes it
            bench::WaitFor([&] { return Patch(probe, 24) == before; });
            Sleep(150);
        }
        std::printf(" %s\n", item.name);
        Report("click to pixels", samples);
        std::printf("  minus the bare present of a calendar-sized panel (%.2f ms): %.2f ms (target <= 50)\n",
                    lastPanelBare, bench::Percentile(samples, 0.5) - lastPanelBare);
    }
    if (input) PostMessageW(input, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 20;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    InProcess(true, runs);
    InProcess(false, runs);
    InProgram(std::max(runs / 2, 5));
    CoUninitialize();
    return 0;
}
