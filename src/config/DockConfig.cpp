/*
 * Builds the default configuration and brings any configuration into shape. DockConfig::Clamp
 * first runs ClampValues over every ranged number row of the settings table, then filters each
 * list row by its kind. MakeDefault fills the default tiles, clamps, then looks for the default
 * pinned applications on disk through AddDefaultPinnedApp, which expands environment variables and
 * keeps the first candidate that names an existing file. KeepFirstOfEach removes repeated keys in
 * place with an open-addressed index, so long key lists stay linear.
 */
#include "config/DockConfig.h"

#include "config/ControlCenterTileTable.h"
#include "config/DockConfigFields.h"
#include "config/PathText.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <functional>

namespace {

// A value that compares with neither bound (NaN) is left as it is.
template <typename T>
void ClampRange(T& value, T low, T high) {
    // Comparisons with NaN are false, so a NaN float passes both tests untouched; with low 0.2 and
    // high 1.0, 1.7 becomes 1.0 and 0.1 becomes 0.2.
    if (value > high)
        value = high;
    else if (value < low)
        value = low;
}

bool Contains(const std::vector<std::wstring>& list, const std::wstring& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::wstring ExpandCandidate(const std::wstring& candidate) {
    constexpr DWORD kCapacity = 520;
    wchar_t expanded[kCapacity] = {};
    // ExpandEnvironmentStringsW returns the characters needed including the terminator, or 0 on
    // failure; a result that would not fit the buffer is not used.
    DWORD needed = ExpandEnvironmentStringsW(candidate.c_str(), expanded, kCapacity);
    // On failure or overflow the candidate comes back unexpanded rather than cut short.
    if (needed == 0 || needed > kCapacity) return candidate;
    return expanded;
}

}  // namespace

bool IsKnownControlCenterTile(std::wstring_view id) { return ControlCenterTileFor(id) != ControlCenterTile::Unknown; }

void AddDefaultPinnedApp(std::vector<PinnedApp>& pinned, std::wstring_view label,
                         const std::vector<std::wstring>& candidates) {
    // Candidates are tried in the given order and the first existing file wins, so an earlier
    // candidate is preferred over a later one for the same label.
    for (const std::wstring& candidate : candidates) {
        std::wstring path = ExpandCandidate(candidate);
        if (path.empty()) continue;
        DWORD attributes = GetFileAttributesW(path.c_str());
        // A missing path or a folder at a candidate's path does not count; the next candidate is
        // tried.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            continue;
        }
        // appId is NormalizePathKey of the expanded path, the same form Clamp gives the key lists.
        std::wstring key = NormalizePathKey(path);
        pinned.push_back(PinnedApp{std::wstring(label), std::move(path), {}, std::move(key)});
        return;
    }
}

DockConfig DockConfig::MakeDefault() {
    DockConfig config;
    // Clamp runs before the pinned entries are added; those come only from existing files, so none
    // has an empty path for Clamp to drop.
    config.controlCenterTiles = DefaultControlCenterTiles();
    Clamp(config);
    ResetPinnedToDefaults(config);
    return config;
}

void DockConfig::ResetPinnedToDefaults(DockConfig& config) {
    // Clearing first means a machine where no candidate exists ends with an empty pinned list, not
    // the old one.
    config.pinned.clear();
    AddDefaultPinnedApp(config.pinned, L"文件资源管理器", {L"%WINDIR%\\explorer.exe"});
    AddDefaultPinnedApp(config.pinned, L"Microsoft Edge",
                        {L"%ProgramFiles(x86)%\\Microsoft\\Edge\\Application\\msedge.exe",
                         L"%ProgramFiles%\\Microsoft\\Edge\\Application\\msedge.exe"});
    AddDefaultPinnedApp(config.pinned, L"记事本", {L"%WINDIR%\\System32\\notepad.exe"});
    AddDefaultPinnedApp(config.pinned, L"终端",
                        {L"%LOCALAPPDATA%\\Microsoft\\WindowsApps\\wt.exe",
                         L"%WINDIR%\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"});
    AddDefaultPinnedApp(config.pinned, L"计算器", {L"%WINDIR%\\System32\\calc.exe"});
}

void KeepFirstOfEach(std::vector<std::wstring>& list) {
    // Zero or one entry holds no repeat, and returning early avoids sizing a table for nothing.
    if (list.size() < 2) return;
    // Open addressing over the places of the entries kept so far: a set of
    // strings would allocate and copy each of 300,000 keys and chase a node
    // for each look-up, which costs more than the rest of a load together.
    size_t slots = 16;
    while (slots < list.size() * 2) slots *= 2;
    // Slots are a power of two at least twice the entry count, so the mask replaces a modulo and
    // the table is never more than half full, which lets every probe reach a free slot; 20 entries
    // give 16, 32, then 64 slots.
    std::vector<uint32_t> table(slots, 0);  // a kept entry's place + 1; 0 is free
    const std::hash<std::wstring_view> hash;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        size_t slot = hash(list[i]) & (slots - 1);
        while (table[slot] != 0 && list[table[slot] - 1] != list[i]) slot = (slot + 1) & (slots - 1);
        // A filled slot here holds an equal string already kept, so this entry is a later repeat
        // and is dropped; kept places are below kept and are never written again.
        if (table[slot] != 0) continue;
        // Compacting in place: kept never passes i, so only entries already judged are
        // overwritten; ["a","b","a","c"] moves "c" from place 3 to 2 and ends as ["a","b","c"].
        if (kept != i) list[kept] = std::move(list[i]);
        table[slot] = static_cast<uint32_t>(++kept);
    }
    list.resize(kept);
}

void DockConfig::Clamp(DockConfig& config) {
    // Numbers first; the loop below handles only the list kinds and lets every other kind fall to
    // default.
    ClampValues(config);
    for (const DockConfigField& field : DockConfigFields()) {
        switch (field.kind) {
            case FieldKind::Tiles: {
                std::vector<std::wstring> tiles;
                for (std::wstring& id : config.*std::get<std::vector<std::wstring> DockConfig::*>(field.member)) {
                    // Unknown tile ids and repeats go while each first occurrence keeps its place;
                    // only known ids are kept, each once, so the linear Contains stays short.
                    if (IsKnownControlCenterTile(id) && !Contains(tiles, id)) tiles.push_back(std::move(id));
                }
                // The moved-from strings left in the member are replaced as a whole here.
                config.*std::get<std::vector<std::wstring> DockConfig::*>(field.member) = std::move(tiles);
                break;
            }
            case FieldKind::Pinned:
                // Pinned entries without a path are dropped; their other fields are not checked.
                std::erase_if(config.*std::get<std::vector<PinnedApp> DockConfig::*>(field.member),
                              [](const PinnedApp& app) { return app.path.empty(); });
                break;
            case FieldKind::Keys:
            case FieldKind::UniqueKeys: {
                std::vector<std::wstring>& keys =
                    config.*std::get<std::vector<std::wstring> DockConfig::*>(field.member);
                // Normalising before removing repeats makes "C:/App.exe" and "c:\app.exe" one key,
                // kept once as "c:\app.exe".
                for (std::wstring& key : keys) key = NormalizePathKey(key);
                if (field.kind == FieldKind::UniqueKeys) KeepFirstOfEach(keys);
                break;
            }
            default:
                break;
        }
    }
}

void DockConfig::ClampValues(DockConfig& config) {
    for (const DockConfigField& field : DockConfigFields()) {
        // Rows with equal bounds, including the default 0 and 0, carry no range and are skipped
        // whatever their kind.
        if (field.low == field.high) continue;  // no range
        if (field.kind == FieldKind::Int) {
            int32_t& value = config.*std::get<int32_t DockConfig::*>(field.member);
            const auto low = static_cast<int32_t>(field.low), high = static_cast<int32_t>(field.high);
            // resetOutside sends any out-of-range value to low: with range 1..5, 9 becomes 1
            // rather than 5.
            if (field.resetOutside && (value < low || value > high)) {
                value = low;
            } else {
                ClampRange(value, low, high);
            }
        } else {
            // Any ranged row that is not Int is read as a float member.
            ClampRange(config.*std::get<float DockConfig::*>(field.member), static_cast<float>(field.low),
                       static_cast<float>(field.high));
        }
    }
}
