#pragma once
// The debug log's word that the frames stopped: where the input window rests
// and what holds it there, said once for each place and cause.

#include <windows.h>

#include <string>

class DockRestLog {
public:
    // over: what holds the dock where it rests ("nothing" when at rest).
    void Say(HWND inputWindow, const wchar_t* over);

private:
    std::wstring last_;
};
