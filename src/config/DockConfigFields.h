#pragma once
// The table of every setting, made from the list that also makes DockConfig's
// members (config/DockConfigSettings.def), in the order the file writes them:
// reading, writing, clamping, merging and comparing configurations go by it.

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "config/DockConfig.h"

enum class FieldKind : uint8_t {
    Bool,
    Float1,  // written with one decimal
    Float2,  // written with two decimals
    Int,
    Watermark,  // an unsigned 64-bit time, written quoted
    Tiles,      // known control-center tile ids, each once; one setting as a whole
    Pinned,
    Keys,        // application keys, normalised
    UniqueKeys,  // application keys, normalised, each once
};

// What a change of the field shows in, so the dock re-applies only that.
enum FieldShows : uint8_t {
    // No window beside the dock is re-applied: the dock's own frame, which
    // every change lays out and draws again, shows it, or nothing does.
    kShowsDockFrameOnly = 0,
    kShowsGlass = 1,
    kShowsIconStyle = 2,
    kShowsLauncherTransparency = 4,
    kShowsTopBar = 8,
    kShowsTaskbar = 16,
    // What the bar keeps beside the configuration and follows when it changes.
    kShowsTopBarState = 32,
};

using FieldMember = std::variant<bool DockConfig::*, float DockConfig::*, int32_t DockConfig::*, uint64_t DockConfig::*,
                                 std::vector<std::wstring> DockConfig::*, std::vector<PinnedApp> DockConfig::*>;

// How the settings window's slider over a number sets it: from the row's `low`
// up to `high` (the row's own when 0), in steps of 1 / stepsPerUnit.
struct SliderScale {
    double high = 0;
    double stepsPerUnit = 0;  // 0: no slider
};

struct DockConfigField {
    const char* name;  // the member's name, also its JSON key
    FieldKind kind;
    FieldMember member;
    uint8_t shows = kShowsDockFrameOnly;
    // Numbers: the range a value is brought into. resetOutside: a value out of
    // range becomes `low` rather than the nearer bound.
    double low = 0, high = 0;
    bool resetOutside = false;
    SliderScale slider = {};
};

std::span<const DockConfigField> DockConfigFields();

// The field of that name, or null.
const DockConfigField* FindDockConfigField(std::wstring_view name);
// The row of a member of DockConfig; every member has one.
const DockConfigField& DockConfigFieldOf(FieldMember member);

// Whether the field differs between a and b, by the precision it is written with.
bool FieldDiffers(const DockConfigField& field, const DockConfig& a, const DockConfig& b);

// The settings alone: every field but the lists that grow with use (the
// pinned applications and the hidden applications and tray icons), which can
// hold hundreds of thousands of entries. What a page of settings shows, and
// cheap to copy on every paint or click.
DockConfig SettingsWithoutLists(const DockConfig& config);
