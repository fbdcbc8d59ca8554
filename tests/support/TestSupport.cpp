/*
 * Shared helpers for the tests: locating the test binary's folder, scratch folders that remove
 * themselves, running a child process with a time limit, whole-file reads and writes, and
 * UTF-16/UTF-8 conversion. Each is a free function or a small scoped type. The only shared state
 * is the counter TempDir uses to keep folder names apart. Files are read through the program's own
 * shared opener, so a test sees a file the way the program's readers see it.
 */
#include "support/TestSupport.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "config/SharedFile.h"

namespace testing_support {

// Cuts the module path at its last slash of either kind. A path with no slash comes back whole,
// because find_last_of gives npos and substr then keeps everything. A failed lookup gives length 0
// and so an empty string.
std::wstring BinDir() {
    wchar_t path[MAX_PATH] = {};
    DWORD len = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dir(path, len);
    return dir.substr(0, dir.find_last_of(L"\\/"));
}

// The name joins the process id, the tick count and a process-wide atomic counter. The loop ends
// only when CreateDirectoryW makes a new folder, so a name that already exists just moves the
// counter on to the next try.
TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    for (;;) {
        path_ = std::wstring(base) + L"vantreel-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++);
        if (CreateDirectoryW(path_.c_str(), nullptr)) break;
    }
}

// Removes the folder with everything in it. The error_code overload keeps a failed removal from
// throwing out of a destructor.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path_), ec);
}

// Runs exe in workingDir, or in the caller's own folder when workingDir is empty. started stays
// false when the process could not be made. On timeout, timedOut is set and the child is
// terminated and given up to five seconds to end before its exit code is read.
ProcessResult RunProcess(const std::wstring& exe, const std::wstring& arguments,
                         const std::wstring& workingDir, DWORD timeoutMs) {
    ProcessResult result;
    // The executable is quoted as the first token because the child parses its arguments from the
    // whole command line. CreateProcessW may write into this buffer, so it takes data() of a
    // non-const string.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        workingDir.empty() ? nullptr : workingDir.c_str(), &startup, &info)) {
        return result;
    }
    result.started = true;
    if (WaitForSingleObject(info.hProcess, timeoutMs) != WAIT_OBJECT_0) {
        result.timedOut = true;
        TerminateProcess(info.hProcess, 0xDEAD);
        WaitForSingleObject(info.hProcess, 5000);
    }
    GetExitCodeProcess(info.hProcess, &result.exitCode);
    // CreateProcessW opens handles to both the process and its first thread, so both are closed
    // here.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return result;
}

// True only for something that exists and is not a folder; a missing path gives
// INVALID_FILE_ATTRIBUTES and so false.
bool FileExists(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<uint8_t> ReadFileBytes(const std::wstring& path) {
    // Opened as the program's own readers open: a file the program has just
    // renamed into place is still open for delete by its mover for a moment,
    // and the runtime's open, which shares no delete, is refused then.
    const std::unique_ptr<FILE, decltype(&fclose)> file(OpenSharedForReading(path), &fclose);
    std::vector<uint8_t> bytes;
    uint8_t chunk[64 * 1024];
    // Reads in 64 KiB pieces until fread returns zero. A file that failed to open ends the loop at
    // once and gives an empty vector, just as an empty file does.
    for (size_t got; file && (got = fread(chunk, 1, sizeof(chunk), file.get())) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + got);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
    // Truncates any existing file. The stream does not throw by default, so a failed write shows
    // only in what a later read finds.
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ToUtf8(const std::wstring& text) {
    // The first call only sizes the output and the second fills it. Empty input returns early
    // because a zero length would make the sizing call fail.
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

// Same two-pass sizing as ToUtf8, counted in wide characters, with the same early return for empty
// input.
std::wstring FromUtf8(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

}  // namespace testing_support
