// Linked into every test executable: whatever a test starts (a helper, the
// program, the copies these start in turn) joins this process's job, which
// ends them all as this process ends, however it ends. The handle is left to
// the system to close at that end, after the exit code is settled: a close
// here would end this process too.
#include <windows.h>

#include <cstdio>

namespace {

struct ChildJob {
    ChildJob() {
        HANDLE job = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!job || !SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof(limits)) ||
            !AssignProcessToJobObject(job, GetCurrentProcess())) {
            std::fprintf(stderr, "the processes the tests start are not in a job (error %lu)\n", GetLastError());
        }
    }
} g_childJob;

}  // namespace
