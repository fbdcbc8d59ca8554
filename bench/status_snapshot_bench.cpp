// The status snapshot as the top bar collects it: the fast mode on the bar's
// one-second tick (a previous snapshot, the foreground window of another
// program as input target), the full mode of the bar's status worker (on a
// thread of the multithreaded apartment, as the worker's), with the CPU it
// takes and each service it reads, and the foreground-application read.
// Wine's notepad stands in for the user's application. Prints mean, p99 and
// max of each; the fast mode's p99 should stay under 2 ms and the full mode
// under 200 ms.

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "system/ForegroundApp.h"
#include "system/StatusSnapshot.h"

namespace {

struct Figures {
    double mean = 0, p99 = 0, max = 0;
};

template <typename F>
Figures Measure(int runs, F f) {
    std::vector<double> times;
    times.reserve(runs);
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    Figures figures;
    figures.mean = std::accumulate(times.begin(), times.end(), 0.0) / runs;
    figures.p99 =
        times[static_cast<size_t>(runs * 0.99) < times.size() ? static_cast<size_t>(runs * 0.99) : times.size() - 1];
    figures.max = times.back();
    return figures;
}

// This process's CPU time so far, user and kernel.
double ProcessCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    const auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// Starts notepad and waits until its window is in front; null when it is not.
HWND StartNotepad(PROCESS_INFORMATION& info) {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::wstring exe = std::wstring(system) + L"\\notepad.exe";
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return nullptr;
    for (int i = 0; i < 400; ++i) {
        HWND front = GetForegroundWindow();
        DWORD owner = 0;
        GetWindowThreadProcessId(front, &owner);
        if (front && owner == info.dwProcessId) return front;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return nullptr;
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    PROCESS_INFORMATION notepad{};
    HWND target = StartNotepad(notepad);
    if (!target) {
        std::printf("notepad did not come to the front\n");
        return 1;
    }

    vantreel::ForegroundAppInfo foreground;
    const Figures app = Measure(1000, [&] { foreground = vantreel::GetForegroundAppInfo(&foreground); });
    std::printf("GetForegroundAppInfo (%s in front): mean %.3f ms, p99 %.3f ms (1000 calls)\n",
                foreground.hwnd == target ? "notepad" : "another window", app.mean, app.p99);

    vantreel::SystemStatusSnapshot status = vantreel::CollectSystemStatus(true, nullptr, target);
    const Figures fast = Measure(10000, [&] { status = vantreel::CollectSystemStatus(false, &status, target); });
    std::printf("fast mode: mean %.3f ms, p99 %.3f ms, max %.3f ms (10000 calls; target p99 < 2 ms)\n", fast.mean,
                fast.p99, fast.max);

    // The full mode as the bar's worker makes it: on a thread of the
    // multithreaded apartment, which keeps what it may between calls.
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        status = vantreel::CollectSystemStatus(true, &status, target);
        double cpuBefore = ProcessCpuMs();
        const Figures full = Measure(50, [&] { status = vantreel::CollectSystemStatus(true, &status, target); });
        std::printf(
            "full mode: mean %.2f ms, max %.2f ms (50 calls; target < 200 ms); CPU %.2f ms a call, the Wine "
            "server's work for it left out (the bar's worker makes one every 3 s)\n",
            full.mean, full.max, (ProcessCpuMs() - cpuBefore) / 50);
        const vantreel::StatusSources& sources = vantreel::SystemStatusSources();
        const std::pair<const char*, std::function<void()>> parts[] = {
            {"volume", [&] { sources.volume(); }},
            {"connectivity", [&] { sources.connectivity(); }},
            {"ethernet", [&] { sources.ethernetConnected(); }},
            {"wlan", [&] { sources.wlan(); }},
            {"bluetooth (WinRT)", [&] { sources.winRtBluetooth(); }},
            {"bluetooth (classic radio)", [&] { sources.classicBluetoothRadio(); }},
            {"power", [&] { sources.powerStatus(); }},
        };
        for (const auto& [name, read] : parts) {
            cpuBefore = ProcessCpuMs();
            const Figures part = Measure(20, read);
            std::printf("  %-26s mean %.2f ms, CPU %.2f ms a call\n", name, part.mean,
                        (ProcessCpuMs() - cpuBefore) / 20);
        }
        CoUninitialize();
    }).join();

    TerminateProcess(notepad.hProcess, 0);
    WaitForSingleObject(notepad.hProcess, 5000);
    CloseHandle(notepad.hThread);
    CloseHandle(notepad.hProcess);
    CoUninitialize();
    return 0;
}
