#include "dock/DockRestLog.h"

#include <cstdio>

#include "platform/Log.h"

void DockRestLog::Say(HWND inputWindow, const wchar_t* over) {
    if (!IsLogEnabled() || !inputWindow) return;
    RECT input = {};
    GetWindowRect(inputWindow, &input);
    wchar_t line[128];
    _snwprintf(line, 127, L"Dock at rest: input (%ld,%ld)-(%ld,%ld), %s over it", input.left, input.top, input.right,
               input.bottom, over);
    line[127] = 0;
    // A pointer moving over a magnified dock ends a frame at every move.
    if (last_ == line) return;
    last_ = line;
    LogMessage(L"%s", line);
}
