/*
 * Times start-up milestones against a high-resolution counter that Open starts, logging each
 * milestone to the debug log and, when the cache directory allows, to a startup.log file that is
 * rewritten on each run. All functions share the file-scope globals below. Open has to run before
 * Mark, because Mark does nothing while g_startCounter is zero, and OpenOnce uses that same zero
 * to tell whether Open has run. Close drops only the file, so later marks still reach the debug
 * log.
 */
#include "app/StartupLog.h"

#include <windows.h>

#include <cwchar>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Log.h"
#include "config/Paths.h"
#include "platform/UniqueHandle.h"

namespace {

// Zero means Open has not run yet; both OpenOnce and Mark test it.
long long g_startCounter = 0;
// Counter ticks per second, kept at 1 or more so the division in Mark never divides by zero.
long long g_counterFrequency = 1;
platform::UniqueHandle g_startupFile;
// Time of the last mark written to the file, used for its "+delta" column; Open resets it.
double g_previousMarkMs = 0.0;

// Writes raw UTF-16 code units with no byte-order mark; length counts wchar_t, so the byte count
// is length * sizeof(wchar_t).
void WriteUtf16(const wchar_t* text, int length) {
    if (!g_startupFile || length <= 0) return;
    DWORD written = 0;
    WriteFile(g_startupFile.get(), text, static_cast<DWORD>(length * sizeof(wchar_t)), &written, nullptr);
}

}  // namespace

namespace StartupLog {

void Open() {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    g_counterFrequency = value.QuadPart > 0 ? value.QuadPart : 1;
    QueryPerformanceCounter(&value);
    g_startCounter = value.QuadPart;
    g_previousMarkMs = 0.0;
    // What the system took to start the process before any of our code ran
    // (mapping it, loading what it imports) is on no milestone's clock.
    FILETIME created, exited, kernel, user, now;
    // FILETIME counts 100-ns units, so dividing the difference by 10000 gives milliseconds:
    // 1,234,000 units is 123.4 ms.
    if (GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) {
        GetSystemTimePreciseAsFileTime(&now);
        // Joins the high and low 32-bit halves into one 64-bit count.
        const auto ticks = [](const FILETIME& t) {
            return static_cast<long long>((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
        };
        LogMessage(L"startup: clock started %.1f ms after the process was created",
                   static_cast<double>(ticks(now) - ticks(created)) / 10000.0);
    }

    std::wstring dir = GetCacheDirectory();
    // With no cache directory the clock still runs, and milestones go to the debug log only.
    if (dir.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir), ec);
    if (ec) return;
    std::wstring path = dir + L"\\startup.log";
    g_startupFile.reset();  // before the new one: both are the same file
    // CREATE_ALWAYS truncates any earlier file, so each start rewrites it; FILE_SHARE_READ lets it
    // be read while open.
    g_startupFile.reset(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!g_startupFile) return;

    wchar_t line[160];
    int n = _snwprintf(line, 159, L"---- process started %llu ms into this boot ----\r\n",
                       static_cast<unsigned long long>(GetTickCount64()));
    // A negative result means the text did not fit; n is clamped so the cut line is still written.
    if (n < 0 || n > 159) n = 159;
    WriteUtf16(line, n);
}

void OpenOnce() {
    // Calling Open again would restart the clock and recreate the file, losing earlier marks.
    if (g_startCounter == 0) Open();
}

void Mark(const wchar_t* milestone) {
    if (g_startCounter == 0 || milestone == nullptr) return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // A counter difference of 2,500,000 at a frequency of 10,000,000 gives 250.0 ms.
    double ms = static_cast<double>(now.QuadPart - g_startCounter) * 1000.0 / static_cast<double>(g_counterFrequency);
    LogMessage(L"startup %7.1f ms  %s", ms, milestone);
    if (!g_startupFile) return;
    wchar_t line[320];
    // Marks at 120.0 and 250.0 ms write "+130.0" for the second one.
    int n = _snwprintf(line, 319, L"%8.1f ms  (+%6.1f)  %s\r\n", ms, ms - g_previousMarkMs, milestone);
    if (n < 0 || n > 319) n = 319;
    // Updated only when the file exists, so deltas span the marks that reached the file.
    g_previousMarkMs = ms;
    WriteUtf16(line, n);
}

// g_startCounter is left as it is, so Mark keeps logging to the debug log.
void Close() { g_startupFile.reset(); }

}  // namespace StartupLog
