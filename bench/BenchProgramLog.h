#pragma once
// Reading a started program from outside: its start-up log (UTF-16) with its
// milestone lines, its windows by class, its files, and a click on it.

#include <windows.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace bench {

// The first 64 KB of a UTF-16 file the program may still be writing; empty
// when it cannot be opened.
inline std::wstring ReadUtf16(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring text(32768, L'\0');
    DWORD read = 0;
    ReadFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    text.resize(read / sizeof(wchar_t));
    return text;
}

// Where the line naming the milestone starts, and where the name stands.
struct MilestoneLine {
    size_t start = std::wstring::npos;
    size_t name = std::wstring::npos;
};

inline MilestoneLine FindMilestone(const std::wstring& log, const wchar_t* milestone) {
    MilestoneLine line;
    line.name = log.find(milestone);
    if (line.name == std::wstring::npos) return line;
    const size_t newline = log.rfind(L'\n', line.name);
    line.start = newline == std::wstring::npos ? 0 : newline + 1;
    return line;
}

// The "(+delta)" of the line naming the milestone, or -1.
inline double MilestoneDelta(const std::wstring& log, const wchar_t* milestone) {
    const MilestoneLine line = FindMilestone(log, milestone);
    if (line.name == std::wstring::npos) return -1;
    size_t plus = log.find(L"(+", line.start);
    if (plus == std::wstring::npos || plus > line.name) return -1;
    return std::wcstod(log.c_str() + plus + 2, nullptr);
}

// The time since the program's start on the line naming the milestone, or -1.
inline double MilestoneTime(const std::wstring& log, const wchar_t* milestone) {
    const MilestoneLine line = FindMilestone(log, milestone);
    if (line.name == std::wstring::npos) return -1;
    return std::wcstod(log.c_str() + line.start, nullptr);
}

// The start-up's own word that it has its window list and its top bar.
inline bool StartupSettled(const std::wstring& startupLog) {
    const std::wstring milestones = ReadUtf16(startupLog);
    return MilestoneTime(milestones, L"window list scanned") >= 0 && MilestoneTime(milestones, L"top bar ready") >= 0;
}

// The first top-level window of the process with that class, or null.
inline HWND WindowOfProcess(DWORD pid, const wchar_t* className) {
    struct Search {
        DWORD pid;
        const wchar_t* className;
        HWND found;
    } search{pid, className, nullptr};
    EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(hwnd, &owner);
            wchar_t name[128] = {};
            GetClassNameW(hwnd, name, 128);
            if (owner == s->pid && std::wcscmp(name, s->className) == 0) {
                s->found = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A file's bytes as they stand, shared with a writer that still has it open.
inline std::string ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) text.append(buffer, read);
    CloseHandle(file);
    return text;
}

// A left click at a screen point, through the input queue as a user's would come.
inline void ClickAt(POINT at) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT input[3] = {};
    input[0].type = INPUT_MOUSE;
    input[0].mi.dx = static_cast<LONG>((at.x * 65535 + w / 2) / (w - 1));
    input[0].mi.dy = static_cast<LONG>((at.y * 65535 + h / 2) / (h - 1));
    input[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    input[1] = input[0];
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    input[2] = input[0];
    input[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    SendInput(3, input, sizeof(INPUT));
}

}  // namespace bench
