/*
 * Reads each subkey of the shell's notify icon settings key into an entry of executable path,
 * tooltip, UID and promotion flag, then folds the entries into one setting per running executable.
 * Reading and gathering are split so NotifyIconSettingsWatch can keep the entries between passes
 * and gather them again with each pass's process map.
 */
#include "system/tray/TrayRegistrySettings.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

#include "config/PathText.h"
#include "platform/UniqueHandle.h"
#include "system/tray/TrayNaming.h"

namespace {

constexpr wchar_t kSettingsKey[] = L"Control Panel\\NotifyIconSettings";

// A string value read into a buffer of bufferBytes; the text ends at the bytes
// returned or at the first NUL, whichever comes first. A value that does not fit
// counts as unreadable.
bool ReadString(HKEY key, const wchar_t* name, DWORD bufferBytes, std::wstring& text) {
    // The buffer starts zeroed and the text is cut at the first NUL, so a stored terminator and a
    // value without one both give the text alone.
    std::vector<wchar_t> buffer(bufferBytes / sizeof(wchar_t), L'\0');
    DWORD type = 0;
    DWORD bytes = bufferBytes;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
    // The min keeps the copy inside the buffer whatever length the call reports.
    size_t chars = std::min<size_t>(bytes, bufferBytes) / sizeof(wchar_t);
    text.assign(buffer.data(), chars);
    text = text.substr(0, text.find(L'\0'));
    return true;
}

bool ReadDword(HKEY key, const wchar_t* name, DWORD& value) {
    DWORD type = 0;
    DWORD bytes = sizeof(value);
    DWORD data = 0;
    // Any value whose data is exactly four bytes is read; on failure the output keeps its old
    // value.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &bytes) != ERROR_SUCCESS ||
        bytes != 4) {
        return false;
    }
    value = data;
    return true;
}

}  // namespace

std::vector<NotifyIconEntry> ReadNotifyIconEntries(HKEY root) {
    std::vector<NotifyIconEntry> entries;
    for (DWORD index = 0;; ++index) {
        wchar_t name[128] = {};
        DWORD nameChars = static_cast<DWORD>(std::size(name));
        // Any failure, the end of the subkeys included, ends the listing.
        if (RegEnumKeyExW(root, index, name, &nameChars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        platform::UniqueRegKey key = platform::OpenRegKey(root, name, KEY_READ);
        if (!key) continue;

        std::wstring path;
        // A subkey without a readable, non-empty path is skipped whole.
        if (!ReadString(key.get(), L"ExecutablePath", 1040, path) || path.empty()) continue;
        NotifyIconEntry entry;
        entry.key = NormalizePathKey(ExpandKnownFolderPath(path));
        if (!ReadString(key.get(), L"InitialTooltip", 512, entry.tooltip)) entry.tooltip.clear();
        DWORD promoted = 0;
        entry.promoted = ReadDword(key.get(), L"IsPromoted", promoted) && promoted != 0;
        entry.hasUid = ReadDword(key.get(), L"UID", entry.uid);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<NotifyIconSetting> GatherNotifyIconSettings(const std::vector<NotifyIconEntry>& entries,
                                                        const RunningExeMap& running) {
    std::vector<NotifyIconSetting> settings;
    for (const NotifyIconEntry& entry : entries) {
        auto exe = running.find(entry.key);
        // Entries of executables not in the map are dropped, so each setting carries the pids and
        // reported path of the current snapshot.
        if (exe == running.end()) continue;

        // A linear search over the settings gathered so far keeps them in order of first
        // appearance.
        auto setting = std::find_if(settings.begin(), settings.end(),
                                    [&](const NotifyIconSetting& s) { return s.key == entry.key; });
        if (setting == settings.end()) {
            NotifyIconSetting created;
            created.key = entry.key;
            created.exePath = exe->second.imagePath;
            created.pids = exe->second.pids;
            settings.push_back(std::move(created));
            setting = std::prev(settings.end());
        }
        if (!entry.tooltip.empty()) {
            std::wstring display = MakeTrayDisplayName(entry.tooltip, setting->exePath);
            if (std::find(setting->tooltips.begin(), setting->tooltips.end(), entry.tooltip) == setting->tooltips.end())
                setting->tooltips.push_back(entry.tooltip);
            // The longest display name wins: tooltips giving names of 4 and 9 characters leave the
            // 9-character one.
            if (display.size() > setting->displayName.size()) setting->displayName = display;
        }
        if (entry.hasUid && std::find(setting->uids.begin(), setting->uids.end(), entry.uid) == setting->uids.end())
            setting->uids.push_back(entry.uid);
        if (entry.promoted) setting->promoted = true;
    }

    for (NotifyIconSetting& setting : settings) {
        if (setting.displayName.empty()) setting.displayName = MakeTrayDisplayName(L"", setting.exePath);
        // A setting for which no entry had a readable UID gets the ids 0 to 3.
        if (setting.uids.empty()) setting.uids = {0, 1, 2, 3};
    }
    return settings;
}

std::vector<NotifyIconSetting> ReadNotifyIconSettings(const RunningExeMap& running) {
    platform::UniqueRegKey root = platform::OpenRegKey(HKEY_CURRENT_USER, kSettingsKey, KEY_READ);
    if (!root) return {};
    return GatherNotifyIconSettings(ReadNotifyIconEntries(root.get()), running);
}

std::vector<NotifyIconSetting> NotifyIconSettingsWatch::Read(const RunningExeMap& running) {
    if (root_.Stale()) {
        // Cleared first, so a key that cannot be opened yields no settings rather than the old
        // ones.
        entries_.clear();
        if (HKEY root = root_.Open(HKEY_CURRENT_USER, kSettingsKey)) entries_ = ReadNotifyIconEntries(root);
    }
    // Gathered on every call, so a process starting or leaving changes the result without a
    // registry read.
    return GatherNotifyIconSettings(entries_, running);
}
