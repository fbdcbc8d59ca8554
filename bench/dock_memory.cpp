// The running program's memory beside the least a program of ours holds, two
// such programs started in the same run: the bare device program (one Direct3D
// 11 device and one layered window) and the bare Direct2D program (that, with
// one Direct2D draw, a line of DirectWrite text and its read-back into the
// window), all read from the machine's side (/proc/PID/smaps_rollup of the
// Wine process: resident, and private = Private_Clean + Private_Dirty):
//  1. what a Direct2D texture of a size costs under this driver, in this
//     process: targets drawn once, their staging copies, a pixel store;
//  2. the dock and the bar standing (their milestones, then the dock's idle
//     trim), the launcher open (Alt+Space, its open line, then a trim), the
//     launcher closed again (its hidden line, then the trim, which is when the
//     program lets go of what the hidden launcher held), after 50 more
//     openings and closings, and with the notification center open over 200
//     toasts scrolled from top to bottom, then closed, twice: the growth over
//     the toasts is what the second time keeps beyond the first, which also
//     pays for what the center needs once.
// Each figure also as the difference to both bare programs. Beside the
// program's own count of its pixels (PixelBytesHeld, "ours") stands what its
// Windows side holds in all (BenchWindowsMemory.h), largest owners first.
// Targets: standing private at most bare Direct2D + 40 MB; launcher open at
// most bare Direct2D + 60 MB and back within 10 MB of standing once it has
// closed; no growth beyond 5 MB over the 50 openings and the 200 toasts.
//   dock_memory.exe
#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dwrite.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "BenchProgramLog.h"
#include "BenchTiming.h"
#include "BenchUnixMemory.h"
#include "BenchWindowsMemory.h"
#include "config/Paths.h"
#include "render/comp/TargetPixels.h"
#include "support/KeyPresses.h"
#include "support/ToastDatabase.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr int kToasts = 200;
constexpr int kLauncherCycles = 50;
// The dock's idle trim comes 3 s after its last frame; this only bounds a wait for one that never comes.
constexpr double kTrimWaitMs = 30000;

std::wstring Directory() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path);
    return dir.substr(0, dir.find_last_of(L'\\'));
}

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A word of no other process: this one's id and its clock.
std::wstring UniqueWord(const wchar_t* stem) {
    LARGE_INTEGER now = {};
    QueryPerformanceCounter(&now);
    return std::wstring(stem) + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(now.QuadPart);
}

bench::UnixMemory bare, bareDirect2D;

void Print(const char* what, const bench::UnixMemory& m, const char* note = "") {
    if (!m.ok) {
        std::printf("  %-44s (not read)%s\n", what, note);
        return;
    }
    std::printf(
        "  %-44s private %6.1f MB (bare D2D %+6.1f, bare %+6.1f)  resident %6.1f MB (bare D2D %+6.1f, bare %+6.1f)%s\n",
        what, m.privateMb, m.privateMb - bareDirect2D.privateMb, m.privateMb - bare.privateMb, m.residentMb,
        m.residentMb - bareDirect2D.residentMb, m.residentMb - bare.residentMb, note);
}

void PrintMappings(const std::wstring& pid) {
    const std::string status = bench::ReadSmallFile(L"Z:\\proc\\" + pid + L"\\status");
    const size_t threads = status.find("\nThreads:");
    if (threads != std::string::npos) {
        std::printf("      threads: %ld; largest private mappings:\n",
                    std::strtol(status.c_str() + threads + 9, nullptr, 10));
    }
    for (const bench::Mapping& m : bench::LargestMappings(pid, 5)) {
        std::printf("      %7.1f MB  %s %s\n", m.privateMb, m.range.c_str(), m.name.c_str());
    }
}

// 1. What the device's first uses and its textures cost under this driver,
// step by step, in a copy of this program started with "--textures <word>",
// which finds its own Unix process by that word.
void TextureCosts(const std::string& word) {
    const std::wstring self = bench::UnixPidWith(word);
    bench::UnixMemory last = bench::ReadUnixMemory(self);
    auto step = [&](const char* what, double pixelMb = 0) {
        const bench::UnixMemory now = bench::ReadUnixMemory(self);
        std::printf("  %-52s private %+7.1f MB", what, now.privateMb - last.privateMb);
        if (pixelMb > 0) std::printf("  (%.2f MB per MB of pixels)", (now.privateMb - last.privateMb) / pixelMb);
        std::printf("\n");
        last = now;
    };
    std::printf("what the device costs a process, step by step (a helper making the program's calls):\n");
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> immediate;
    ComPtr<ID2D1Factory1> factory;
    ComPtr<IDXGIDevice> dxgi;
    ComPtr<ID2D1Device> d2dDevice;
    ComPtr<ID2D1DeviceContext> context;
    ComPtr<IDWriteFactory> dwrite;
    ComPtr<IDWriteTextFormat> format;
    if (FAILED(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, nullptr,
                                 0, D3D11_SDK_VERSION, &device, nullptr, &immediate))) {
        std::printf("  no device\n");
        return;
    }
    step("Direct3D 11 device (the bare program's)");
    if (FAILED(D2D1CreateFactory(D2D1_FACTORY_TYPE_SINGLE_THREADED, __uuidof(ID2D1Factory1), nullptr,
                                 reinterpret_cast<void**>(factory.GetAddressOf()))) ||
        FAILED(device.As(&dxgi)) || FAILED(factory->CreateDevice(dxgi.Get(), &d2dDevice)) ||
        FAILED(d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &context))) {
        std::printf("  no Direct2D device\n");
        return;
    }
    step("Direct2D factory, device and one device context");
    auto props = [](D2D1_BITMAP_OPTIONS options) {
        D2D1_BITMAP_PROPERTIES1 p = {};
        p.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
        p.dpiX = p.dpiY = 96.0f;
        p.bitmapOptions = options;
        return p;
    };
    D2D1_BITMAP_PROPERTIES1 targetProps = props(D2D1_BITMAP_OPTIONS_TARGET);
    D2D1_BITMAP_PROPERTIES1 readProps = props(D2D1_BITMAP_OPTIONS_CPU_READ | D2D1_BITMAP_OPTIONS_CANNOT_DRAW);
    ComPtr<ID2D1Bitmap1> small, smallRead;
    ComPtr<ID2D1SolidColorBrush> brush;
    context->CreateBitmap({64, 64}, nullptr, 0, &targetProps, &small);
    context->CreateBitmap({64, 64}, nullptr, 0, &readProps, &smallRead);
    context->CreateSolidColorBrush(D2D1::ColorF(1, 1, 1, 0.8f), &brush);
    context->SetTarget(small.Get());
    context->BeginDraw();
    context->Clear(D2D1::ColorF(0, 0.0f));
    context->EndDraw();
    step("first draw: a clear of a 64 x 64 target");
    context->BeginDraw();
    context->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(2, 2, 60, 60), 8, 8), brush.Get());
    context->DrawEllipse(D2D1::Ellipse(D2D1::Point2F(32, 32), 20, 20), brush.Get(), 1.5f);
    context->EndDraw();
    step("first shapes: a filled rounded rectangle, a stroked ellipse");
    std::vector<uint32_t> smallPixels(64 * 64);
    ComPtr<ID3D11Texture2D> smallStaging;
    comp::CopyTargetPixels(small.Get(), smallPixels.data(), 64, 64, smallStaging);
    step("first read-back (the program's: a readable and writable staging copy)");
    smallRead->CopyFromBitmap(nullptr, small.Get(), nullptr);
    D2D1_MAPPED_RECT mapped = {};
    if (SUCCEEDED(smallRead->Map(D2D1_MAP_OPTIONS_READ, &mapped))) smallRead->Unmap();
    step("a read-back through Direct2D's read-only CPU bitmap");
    if (SUCCEEDED(DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                                      reinterpret_cast<IUnknown**>(dwrite.GetAddressOf()))) &&
        SUCCEEDED(dwrite->CreateTextFormat(L"Microsoft YaHei UI", nullptr, DWRITE_FONT_WEIGHT_NORMAL,
                                           DWRITE_FONT_STYLE_NORMAL, DWRITE_FONT_STRETCH_NORMAL, 13.0f, L"zh-CN",
                                           &format))) {
        context->BeginDraw();
        context->DrawText(L"12月9日 周三 11:56 通知中心", 20, format.Get(), D2D1::RectF(0, 0, 64, 64), brush.Get());
        context->EndDraw();
        step("first text: DirectWrite factory, a CJK font, one line drawn");
    }
    ComPtr<ID2D1DeviceContext> second;
    d2dDevice->CreateDeviceContext(D2D1_DEVICE_CONTEXT_OPTIONS_NONE, &second);
    second->SetTarget(small.Get());
    second->BeginDraw();
    second->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(2, 2, 60, 60), 8, 8), brush.Get());
    second->EndDraw();
    second->SetTarget(nullptr);
    step("a second device context, drawn with once");
    constexpr UINT kSide = 1024, kCount = 12;
    constexpr double kPixelMb = kSide * kSide * 4 / 1048576.0 * kCount;
    std::vector<ComPtr<ID2D1Bitmap1>> targets(kCount);
    std::vector<ComPtr<ID3D11Texture2D>> readables(kCount);
    std::vector<uint32_t> readPixels(static_cast<size_t>(kSide) * kSide);
    for (auto& target : targets) context->CreateBitmap({kSide, kSide}, nullptr, 0, &targetProps, &target);
    step("12 targets of 1024 x 1024 made (48 MB of pixels)", kPixelMb);
    for (auto& target : targets) {
        context->SetTarget(target.Get());
        context->BeginDraw();
        context->Clear(D2D1::ColorF(0.2f, 0.5f));
        context->FillRoundedRectangle(D2D1::RoundedRect(D2D1::RectF(2, 2, 600, 600), 8, 8), brush.Get());
        context->EndDraw();
    }
    context->SetTarget(nullptr);
    step("  ... drawn into", kPixelMb);
    for (UINT i = 0; i < kCount; ++i) {
        comp::CopyTargetPixels(targets[i].Get(), readPixels.data(), kSide, kSide, readables[i]);
    }
    step("  ... read back through 12 staging copies", kPixelMb);
    targets.clear();
    immediate->Flush();
    step("  ... the targets released", kPixelMb);
    readables.clear();
    immediate->Flush();
    step("  ... the staging copies released", kPixelMb);
    for (auto& target : targets) context->CreateBitmap({kSide, kSide}, nullptr, 0, &targetProps, &target);
    ComPtr<ID3D11Texture2D> shared;
    for (auto& target : targets) {
        context->SetTarget(target.Get());
        context->BeginDraw();
        context->Clear(D2D1::ColorF(0.2f, 0.5f));
        context->EndDraw();
        context->SetTarget(nullptr);
        comp::CopyTargetPixels(target.Get(), readPixels.data(), kSide, kSide, shared);
    }
    step("12 targets again, read back through one staging copy", kPixelMb);
    targets.clear();
    shared.Reset();
    immediate->Flush();
    step("  ... the targets and the copy released", kPixelMb);
    std::vector<uint32_t> store(static_cast<size_t>(kSide) * kSide * kCount, 1u);
    step("the same pixels as a store in memory", kPixelMb);
}

// A bare program of bench/helpers, up until its frame is shown.
struct BareProgram {
    PROCESS_INFORMATION process = {};
    HANDLE shown = nullptr;
    std::wstring unixPid;

    bool Start(const wchar_t* exe, bench::UnixMemory& memory) {
        const std::wstring eventName = UniqueWord(L"vantreel_bare_memory_");
        shown = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());
        std::wstring line = L"\"" + Directory() + L"\\" + exe + L"\" " + eventName;
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process) ||
            WaitForSingleObject(shown, 30000) != WAIT_OBJECT_0) {
            std::printf("%ls did not show its frame\n", exe);
            return false;
        }
        unixPid = bench::UnixPidWith(Narrow(eventName));
        memory = bench::ReadUnixMemory(unixPid);
        if (!memory.ok) std::printf("cannot read the memory of %ls (Unix pid '%ls')\n", exe, unixPid.c_str());
        return memory.ok;
    }
    void PrintWindowsSide() const {
        bench::PrintWindowsMemory(bench::ReadWindowsMemory(process.hProcess, process.dwProcessId, unixPid), 5);
    }
    void End() {
        if (!process.hProcess) return;
        EnumThreadWindows(
            process.dwThreadId,
            [](HWND window, LPARAM) {
                PostMessageW(window, WM_CLOSE, 0, 0);
                return TRUE;
            },
            0);
        if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(shown);
        process = {};
    }
    ~BareProgram() { End(); }
};

// 2. The program and the bare programs, side by side.
struct Program {
    PROCESS_INFORMATION process = {};
    std::wstring folder;
    std::wstring unixPid;
    HWND input = nullptr;

    std::string Log() const { return bench::ReadSmallFile(folder + L"\\vantreel.log"); }
    size_t Count(const char* line) const {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    }
    // Waits for the dock's idle trim after the last `after` line.
    bool WaitForTrimAfter(const char* after) const {
        return bench::WaitFor(
            [&] {
                const std::string log = Log();
                const size_t from = log.rfind(after);
                return from != std::string::npos && log.find("Dock: idle trim", from) != std::string::npos;
            },
            kTrimWaitMs, 50);
    }
    bench::UnixMemory Memory() const { return bench::ReadUnixMemory(unixPid); }
    void PrintWindowsSide() const {
        bench::PrintWindowsMemory(bench::ReadWindowsMemory(process.hProcess, process.dwProcessId, unixPid), 8);
    }
    double PixelMb() const {
        DWORD_PTR bytes = 0;
        constexpr UINT kPixelBytesMessage = 0x8041;
        if (!SendMessageTimeoutW(input, kPixelBytesMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &bytes)) return -1;
        return static_cast<double>(bytes) / 1048576.0;
    }
};

// The middle of the bar's notification item (13), from its last layout line.
bool BellPoint(const std::string& log, POINT& bell) {
    const size_t line = log.rfind("TopBar layout:");
    if (line == std::string::npos) return false;
    const size_t at = log.find(" 13:", line);
    int left = 0, right = 0;
    if (at == std::string::npos || std::sscanf(log.c_str() + at + 4, "%d-%d", &left, &right) != 2) return false;
    bell = {(left + right) / 2, 16};
    return true;
}

std::unique_ptr<testing_support::ToastDatabase> MakeToasts(std::wstring& database) {
    PWSTR folder = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder))) return nullptr;
    const std::wstring localAppData = folder;
    CoTaskMemFree(folder);
    database = testing_support::ToastDatabase::PathIn(localAppData);
    for (const wchar_t* suffix : {L"", L"-wal", L"-shm"}) DeleteFileW((database + suffix).c_str());
    auto db = std::make_unique<testing_support::ToastDatabase>(localAppData);
    if (!db->Ok() || !db->AddHandler(1, "Contoso.Notes_1a2b3c4d5e6f7!App", "app:immersive", std::string("便笺"))) {
        return nullptr;
    }
    FILETIME now = {};
    GetSystemTimeAsFileTime(&now);
    const int64_t time = static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    for (int id = 1; id <= kToasts; ++id) {
        const std::string title = "提醒 " + std::to_string(id);
        if (!db->AddNotification(id, 1, time - (kToasts - id + 1) * 600000000ll,
                                 testing_support::ToastDatabase::ToastXml(
                                     {title, "第 " + std::to_string(id) + " 条通知的正文，长一些的一行字"}))) {
            return nullptr;
        }
    }
    return db;
}

bool StartProgram(Program& program) {
    program.folder = Directory() + L"\\" + UniqueWord(L"vantreel_memory_");
    CreateDirectoryW(program.folder.c_str(), nullptr);
    const std::wstring exe = program.folder + L"\\vantreel.exe";
    if (!CopyFileW((Directory() + L"\\vantreel.exe").c_str(), exe.c_str(), FALSE)) return false;
    const char settings[] = "{\n  \"showTopBar\": true\n}\n";
    HANDLE file = CreateFileW((program.folder + L"\\vantreel.json").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (file == INVALID_HANDLE_VALUE) return false;
    WriteFile(file, settings, sizeof(settings) - 1, &written, nullptr);
    CloseHandle(file);
    const std::wstring startupLog = GetCacheDirectory() + L"\\startup.log";
    DeleteFileW(startupLog.c_str());
    std::wstring commandLine = L"\"" + exe + L"\" --keep-taskbar --debug-log";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, program.folder.c_str(),
                        &startup, &program.process)) {
        return false;
    }
    const std::string word = Narrow(program.folder.substr(program.folder.find_last_of(L'\\') + 1));
    bench::WaitFor(
        [&] {
            program.input = bench::WindowOfProcess(program.process.dwProcessId, L"VantreelInputWindow");
            return program.input != nullptr;
        },
        30000, 50);
    program.unixPid = bench::UnixPidWith(word, "--watchdog");
    return program.input && !program.unixPid.empty() &&
           bench::WaitFor([&] { return bench::StartupSettled(startupLog); }, 60000, 50) &&
           bench::WaitFor([&] { return program.Log().find("TopBar content painted") != std::string::npos; }, 30000, 50);
}

void EndProgram(Program& program) {
    if (!program.process.hProcess) return;
    if (program.input) PostMessageW(program.input, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(program.process.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(program.process.hProcess, 1);
    }
    CloseHandle(program.process.hThread);
    CloseHandle(program.process.hProcess);
    DeleteFileW((program.folder + L"\\vantreel.exe").c_str());
}

// Alt+Space until the launcher's open (or hidden) lines count `want`. A press
// within 250 ms of a close is taken as the one that closed it: the first
// press outlasts that guard of the program's.
bool ToggleLauncher(const Program& program, const char* line, size_t want) {
    constexpr DWORD kReopenGuardMs = 250;
    Sleep(kReopenGuardMs + 50);
    for (int attempt = 0; attempt < 3; ++attempt) {
        testing_support::PressAltSpace();
        if (bench::WaitFor([&] { return program.Count(line) >= want; }, 5000, 10)) return true;
    }
    return false;
}

}  // namespace

// Runs the texture costs in a process of their own, printing to this one's output.
void TextureCostsApart() {
    const std::wstring word = UniqueWord(L"vantreel_textures_");
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring line = L"\"" + std::wstring(path) + L"\" --textures " + word;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = {};
    std::fflush(stdout);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &child)) {
        std::printf("texture costs: cannot start a copy of this program\n");
        return;
    }
    WaitForSingleObject(child.hProcess, 120000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--textures") {
        TextureCosts(argv[2]);
        std::fflush(stdout);
        return 0;
    }
    TextureCostsApart();

    BareProgram bareDevice, bareDraw;
    if (!bareDevice.Start(L"bare_first_frame.exe", bare) || !bareDraw.Start(L"bare_direct2d.exe", bareDirect2D)) {
        return 1;
    }

    std::wstring database;
    auto toasts = MakeToasts(database);
    if (!toasts) std::printf("no toast database: the center is measured without toasts\n");

    Program program;
    const bool started = StartProgram(program);
    std::printf("memory of the program (dock, top bar, %d toasts in the database) beside the bare programs:\n",
                toasts ? kToasts : 0);
    Print("bare program (device + layered window)", bare);
    PrintMappings(bareDevice.unixPid);
    Print("bare Direct2D program (+ a draw, text, read-back)", bareDirect2D);
    PrintMappings(bareDraw.unixPid);
    bareDraw.PrintWindowsSide();
    if (!started) {
        std::printf("  the program did not come up (Unix pid '%ls')\n", program.unixPid.c_str());
        EndProgram(program);
        return 1;
    }
    bool ok = true;
    auto measure = [&](const char* what, bool waited) {
        const bench::UnixMemory m = program.Memory();
        char note[64];
        std::snprintf(note, sizeof(note), "  ours %.1f MB%s", program.PixelMb(), waited ? "" : " [no trim seen]");
        Print(what, m, note);
        ok = ok && m.ok && waited;
        return m;
    };
    // Standing: the start-up's last milestones, then the trim after the bar painted.
    const bench::UnixMemory standing =
        measure("standing (dock + bar)", program.WaitForTrimAfter("TopBar content painted"));
    PrintMappings(program.unixPid);
    program.PrintWindowsSide();

    bool toggled = ToggleLauncher(program, "AllApps perf: opened", 1);
    const bench::UnixMemory open =
        measure("launcher open", toggled && program.WaitForTrimAfter("AllApps perf: opened"));
    PrintMappings(program.unixPid);
    program.PrintWindowsSide();
    toggled = ToggleLauncher(program, "AllApps: hidden", 1);
    const bench::UnixMemory closed =
        measure("launcher closed, after the trim", toggled && program.WaitForTrimAfter("AllApps: hidden"));
    for (int i = 2; toggled && i <= kLauncherCycles + 1; ++i) {
        toggled = ToggleLauncher(program, "AllApps perf: opened", static_cast<size_t>(i)) &&
                  ToggleLauncher(program, "AllApps: hidden", static_cast<size_t>(i));
    }
    if (!toggled) std::printf("  [the launcher did not answer every Alt+Space]\n");
    char cycles[64];
    std::snprintf(cycles, sizeof(cycles), "after %d more openings and closings", kLauncherCycles);
    const bench::UnixMemory cycled = measure(cycles, toggled && program.WaitForTrimAfter("AllApps: hidden"));

    // The notification center, opened from the bar's bell, scrolled through
    // every toast and closed, twice: the first time pays for what the center
    // needs once (its fonts' glyphs, the driver's shaders for its drawing);
    // what the second time keeps beyond the first is what the toasts leave.
    POINT bell = {};
    const bool bellFound = BellPoint(program.Log(), bell);
    auto centerPass = [&](const char* openWhat, const char* closedWhat, bool withMappings) {
        HWND center = nullptr;
        bench::UnixMemory closedAfter;
        bench::ClickAt(bell);
        const bool shown = bench::WaitFor(
            [&] {
                center = bench::WindowOfProcess(program.process.dwProcessId, L"VantreelNotifCenterWindow");
                return center && IsWindowVisible(center);
            },
            15000, 20);
        if (!shown) return closedAfter;
        RECT rect = {};
        GetWindowRect(center, &rect);
        const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        DWORD_PTR none = 0;
        for (int notch = 0; notch < kToasts; ++notch) {
            PostMessageW(center, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), at);
            SendMessageTimeoutW(center, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &none);
        }
        SendMessageTimeoutW(program.input, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &none);
        measure(openWhat, true);
        if (withMappings) PrintMappings(program.unixPid);
        const size_t trims = program.Count("Dock: idle trim");
        bench::ClickAt(bell);
        const bool hidden = bench::WaitFor([&] { return !IsWindowVisible(center); }, 15000, 20) &&
                            bench::WaitFor([&] { return program.Count("Dock: idle trim") > trims; }, kTrimWaitMs, 50);
        closedAfter = measure(closedWhat, hidden);
        return closedAfter;
    };
    bench::UnixMemory centerFirst, centerClosed;
    if (bellFound) {
        centerFirst =
            centerPass("center open, 200 toasts scrolled through", "center closed again, after the trim", true);
        if (centerFirst.ok) {
            centerClosed =
                centerPass("center open again, the toasts scrolled through", "center closed a second time", false);
        }
    }
    if (!centerFirst.ok || !centerClosed.ok) {
        std::printf("  [the notification center did not open and close twice]\n");
        ok = false;
    }

    std::printf(
        "targets (private): standing <= bare Direct2D + 40 MB (%+.1f): %s; launcher open <= bare Direct2D + 60 MB "
        "(%+.1f): %s;\n",
        standing.privateMb - bareDirect2D.privateMb, standing.privateMb - bareDirect2D.privateMb <= 40 ? "yes" : "NO",
        open.privateMb - bareDirect2D.privateMb, open.privateMb - bareDirect2D.privateMb <= 60 ? "yes" : "NO");
    std::printf(
        "  closed within 10 MB of standing (%+.1f): %s; growth over %d openings (%+.1f) and the toasts (%+.1f) "
        "<= 5 MB: %s\n",
        closed.privateMb - standing.privateMb, closed.privateMb - standing.privateMb <= 10 ? "yes" : "NO",
        kLauncherCycles, cycled.privateMb - closed.privateMb, centerClosed.privateMb - centerFirst.privateMb,
        cycled.privateMb - closed.privateMb <= 5 && centerClosed.privateMb - centerFirst.privateMb <= 5 ? "yes" : "NO");
    std::printf("  the center's first use kept %+.1f MB beyond the launcher's figure\n",
                centerFirst.privateMb - cycled.privateMb);
    EndProgram(program);
    toasts.reset();
    for (const wchar_t* suffix : {L"", L"-wal", L"-shm"}) DeleteFileW((database + suffix).c_str());
    bareDevice.End();
    bareDraw.End();
    RemoveDirectoryW(program.folder.c_str());
    return ok ? 0 : 1;
}
