#pragma once
// Every user setting of the program. A plain value: the dock owns the one live
// configuration, which the other windows read through a ConfigView.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>
#include "config/ControlCenterTileTable.h"
#include "config/PathText.h"

// One pinned dock entry. appId identifies the application; without anything
// better it is NormalizePathKey of the path.
struct PinnedApp {
    std::wstring name;
    std::wstring path;
    std::wstring args;
    std::wstring appId;

    bool operator==(const PinnedApp&) const = default;
};

// Exact comparison with the tile ids the control center knows.
bool IsKnownControlCenterTile(std::wstring_view id);

// Appends {label, expanded path, "", key} for the first candidate (environment
// variables expanded) that names an existing file; nothing when none does.
void AddDefaultPinnedApp(std::vector<PinnedApp>& pinned, std::wstring_view label,
                         const std::vector<std::wstring>& candidates);

// Drops every entry equal to an earlier one, in linear time; the order stays.
void KeepFirstOfEach(std::vector<std::wstring>& list);

// Constructed, it holds the defaults with the default tiles, no pinned entries
// and no hidden apps. It declares no constructor, so the build can count its
// members against the list (config/DockConfigFields.cpp); copies and moves are
// member-wise.
struct DockConfig {
    // A member per setting, made from the one list of settings.
#define VANTREEL_SETTING(Type, Name, Initial, ...) Type Name = Initial;
#include "config/DockConfigSettings.def"

    // Member-wise; tells whether a change changed anything.
    bool operator==(const DockConfig&) const = default;

    // The defaults plus the default pinned applications found on this machine.
    static DockConfig MakeDefault();
    // Brings every field into its range; lists keep only entries they may hold.
    static void Clamp(DockConfig& config);
    // Clamp's single values alone, for lists already in shape (the reader's).
    static void ClampValues(DockConfig& config);
    // Replaces the pinned list with the default applications found on this machine.
    static void ResetPinnedToDefaults(DockConfig& config);

    // The configuration file's text: UTF-8, LF line ends, all keys in a fixed order.
    static std::string ToJson(const DockConfig& config);
    // Replaces out only when the whole text parses; unknown keys are skipped.
    // On failure `faultAt`, when given, is the byte offset where reading stopped.
    static bool FromJson(std::string_view text, DockConfig& out, size_t* faultAt = nullptr);
    static bool FromJson(const char* data, size_t size, DockConfig& out) {
        return FromJson(std::string_view(data, size), out);
    }
};
