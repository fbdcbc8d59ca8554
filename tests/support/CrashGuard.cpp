// Linked into every test executable: a test that faults ends its executable at
// once with the fault's code and names the test, instead of waiting on a
// debugger that nobody will answer.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

#include "platform/DetachedThread.h"
#include "render/DeviceThreads.h"

namespace {

LONG WINAPI ReportAndExit(EXCEPTION_POINTERS* pointers) {
    DWORD code = pointers && pointers->ExceptionRecord ? pointers->ExceptionRecord->ExceptionCode : 0;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "\n*** unhandled exception 0x%08lX in %s.%s\n", static_cast<unsigned long>(code),
                 test ? test->test_suite_name() : "?", test ? test->name() : "?");
    std::fflush(stderr);
    std::fflush(stdout);
    TerminateProcess(GetCurrentProcess(), code ? code : 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

// Ends as the dock does: a worker or a device's thread cut down as the process ends faults after the last test.
struct ProcessEnd : ::testing::Environment {
    void TearDown() override {
        platform::EndDetachedThreads();
        render::WaitForDeviceThreadsToEnd(5000, 2000, 100);
    }
};

struct CrashGuard {
    CrashGuard() {
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
        SetUnhandledExceptionFilter(ReportAndExit);
        ::testing::AddGlobalTestEnvironment(new ProcessEnd);  // owned by GoogleTest
        // What the tests start joins this process's job, which the system closes
        // as this process ends (its exit code settled by then), ending them all.
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        HANDLE job = CreateJobObjectW(nullptr, nullptr);
        if (!job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
            !AssignProcessToJobObject(job, GetCurrentProcess()))
            std::fprintf(stderr, "the processes the tests start are not in a job (error %lu)\n", GetLastError());
    }
} g_crashGuard;

}  // namespace
