#include "program/VantreelMain.h"

#include <commctrl.h>
#include <ole2.h>

#include <memory>

#include "app/CommandLine.h"
#include "app/StartupLog.h"
#include "app/CommandLineModes.h"
#include "app/CrashLog.h"
#include "app/FramePacer.h"
#include "platform/InstanceNames.h"
#include "platform/Log.h"
#include "platform/UniqueHandle.h"
#include "app/MainLoop.h"
#include "dock/DockWindow.h"
#include "platform/DetachedThread.h"
#include "render/DeviceThreads.h"

namespace {

constexpr ULONGLONG kFreshBootMs = 300000;  // the debug log is on during the first five minutes

// Opts the process out of execution-speed throttling; the result does not matter.
void OptOutOfPowerThrottling() {
    PROCESS_POWER_THROTTLING_STATE state = {};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    state.ControlMask = PROCESS_POWER_THROTTLING_EXECUTION_SPEED;
    state.StateMask = 0;
    SetProcessInformation(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof(state));
}

// A mistyped option is skipped; the log says which, or the run would simply
// behave as if it had never been given.
void LogUnknownOptions(const CommandLineOptions& options) {
    for (const std::wstring& option : options.unknown)
        LogMessage(L"Command line: %s is no option; skipped", option.c_str());
}

// A close during the start may come while the device is still being made; the
// taskbar is back by then, so the end can afford to let the making finish.
constexpr DWORD kDeviceMakingWaitMs = 5000;
constexpr DWORD kDeviceThreadsWaitMs = 2000;
constexpr DWORD kDeviceThreadsQuietMs = 100;

// The dock's end, its own or that of a start a close cut short. Threads that
// end while the process ends are cut down half-way through their own end: every
// worker still ending, and every thread the graphics device brought, is gone
// before the process ends.
void EndDock(std::unique_ptr<DockWindow> dock) {
    dock.reset();
    OleUninitialize();
    if (const size_t waited = platform::EndDetachedThreads())
        LogMessage(L"exit: waited for %llu workers to end", static_cast<unsigned long long>(waited));
    const render::DeviceThreadsEnd threads =
        render::WaitForDeviceThreadsToEnd(kDeviceMakingWaitMs, kDeviceThreadsWaitMs, kDeviceThreadsQuietMs);
    if (threads.stillMaking) LogMessage(L"exit: the graphics device was still being made when the wait for it ended");
    if (threads.running > 0 && threads.ended == 0)
        LogMessage(L"exit: none of the %llu threads that came with the graphics device ended",
                   static_cast<unsigned long long>(threads.running));
}

}  // namespace

int VantreelMain(HINSTANCE instance) {
    CommandLineOptions options = ParseCommandLine(ProcessArguments());
    if (options.mode == StartMode::Watchdog) {
        InitializeLog(options.debugLog);
        return RunWatchdogMode(options.watchdog);
    }
    if (options.mode == StartMode::RestoreTaskbar) return RunRestoreTaskbarMode();

    bool debugLog = options.debugLog || GetTickCount64() < kFreshBootMs;
    // The logon task is the user's to change whether or not a dock runs: a
    // second instance that did nothing would report success for a change it
    // never made.
    if (options.installTask || options.removeTask) {
        InitializeLog(debugLog);
        LogUnknownOptions(options);
        return RunLogonTaskMode(options.installTask);
    }

    const platform::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kSingleInstanceMutexName));
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) return 0;

    InitializeLog(debugLog);
    // The start-up's clock runs from here: what the process does before the
    // dock's own start-up is on it too.
    StartupLog::Open();
    LogUnknownOptions(options);

    SetUnhandledExceptionFilter(CrashExceptionFilter);
    InstallTerminateHandlers();
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    OptOutOfPowerThrottling();
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    StartupLog::Mark(L"common controls ready");
    if (FAILED(OleInitialize(nullptr))) return 1;
    StartupLog::Mark(L"OLE initialized");

    // The dock is large; it lives on the heap but is owned here for the whole run.
    auto dock = std::make_unique<DockWindow>();
    dock->frameDumpPath = options.dumpFramePath;
    if (!dock->Initialize(instance, options.keepTaskbar)) {
        // A close taken during the start ends it like any close.
        const bool closed = dock->ClosedDuringStart();
        if (!closed) LogMessage(L"Vantreel initialization failed");
        EndDock(std::move(dock));
        return closed ? 0 : 1;
    }
    if (options.testAllAppsMs != 0 && dock->InputWindow()) {
        SetTimer(dock->InputWindow(), kTestAllAppsTimerId, static_cast<UINT>(options.testAllAppsMs), nullptr);
    }

    FramePacer pacer;
    int exitCode = RunDock(*dock, pacer);
    EndDock(std::move(dock));
    return exitCode;
}
