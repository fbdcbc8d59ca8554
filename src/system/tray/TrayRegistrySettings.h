#pragma once
// The shell's per-icon registry entries under "Control Panel\NotifyIconSettings"
// of the current user, gathered per running executable.

#include <windows.h>

#include <string>
#include <vector>

#include "platform/WatchedRegistryKey.h"
#include "system/tray/TrayProcesses.h"
#include "system/tray/TraySettingRecords.h"

// One entry with a readable executable path, as the registry holds it.
struct NotifyIconEntry {
    std::wstring key;      // normalised executable path, known folder expanded
    std::wstring tooltip;  // empty when there is none or it cannot be read
    bool hasUid = false;
    DWORD uid = 0;
    bool promoted = false;
};

// The entries under the key, in the registry's order.
std::vector<NotifyIconEntry> ReadNotifyIconEntries(HKEY root);

// One setting per running executable that has entries, in order of first
// appearance; executables that are not running are ignored.
std::vector<NotifyIconSetting> GatherNotifyIconSettings(const std::vector<NotifyIconEntry>& entries,
                                                        const RunningExeMap& running);

// Reads the entries and gathers them.
std::vector<NotifyIconSetting> ReadNotifyIconSettings(const RunningExeMap& running);

// The same settings for a thread that asks every pass: the entries are read
// again only when the system says the key or one below it changed (or when it
// cannot say), and gathered with each pass's processes.
class NotifyIconSettingsWatch {
public:
    std::vector<NotifyIconSetting> Read(const RunningExeMap& running);

private:
    platform::WatchedRegistryKey root_;
    std::vector<NotifyIconEntry> entries_;
};
