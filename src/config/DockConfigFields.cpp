#include "config/DockConfigFields.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

#define VANTREEL_SETTING(Type, Name, Initial, Kind, ShowsIn, ...) \
    DockConfigField{.name = #Name, .kind = FieldKind::Kind, .member = &DockConfig::Name, .shows = ShowsIn, __VA_ARGS__},
constexpr DockConfigField kFields[] = {
#include "config/DockConfigSettings.def"
};

// A row whose kind does not fit its member's type would be read and written
// as another type than it holds.
constexpr bool KindFitsMember(const DockConfigField& field) {
    switch (field.kind) {
        case FieldKind::Bool:
            return std::holds_alternative<bool DockConfig::*>(field.member);
        case FieldKind::Float1:
        case FieldKind::Float2:
            return std::holds_alternative<float DockConfig::*>(field.member);
        case FieldKind::Int:
            return std::holds_alternative<int32_t DockConfig::*>(field.member);
        case FieldKind::Watermark:
            return std::holds_alternative<uint64_t DockConfig::*>(field.member);
        case FieldKind::Pinned:
            return std::holds_alternative<std::vector<PinnedApp> DockConfig::*>(field.member);
        case FieldKind::Tiles:
        case FieldKind::Keys:
        case FieldKind::UniqueKeys:
            return std::holds_alternative<std::vector<std::wstring> DockConfig::*>(field.member);
    }
    return false;
}
static_assert(std::ranges::all_of(kFields, KindFitsMember));

// Stands for any value in an aggregate initialisation, so that counting how
// many a type takes counts its members.
struct AnyValue {
    template <typename T>
    operator T() const;
};

template <typename T, typename... Values>
constexpr size_t MemberCount() {
    if constexpr (requires { T{Values{}..., AnyValue{}}; }) {
        return MemberCount<T, Values..., AnyValue>();
    } else {
        return sizeof...(Values);
    }
}

// A member written into DockConfig by hand, beside the list, would be read,
// written, merged and compared by nothing: it stops the build here.
static_assert(MemberCount<DockConfig>() == std::size(kFields), "a member of DockConfig outside its list of settings");

bool GrowsWithUse(FieldKind kind) {
    return kind == FieldKind::Pinned || kind == FieldKind::Keys || kind == FieldKind::UniqueKeys;
}

}  // namespace

std::span<const DockConfigField> DockConfigFields() { return kFields; }

const DockConfigField& DockConfigFieldOf(FieldMember member) {
    // Every member has its row (MemberCount above), so the search always ends on one.
    return *std::ranges::find(kFields, member, &DockConfigField::member);
}

const DockConfigField* FindDockConfigField(std::wstring_view name) {
    for (const DockConfigField& field : kFields) {
        const std::string_view own = field.name;
        if (own.size() == name.size() && std::equal(own.begin(), own.end(), name.begin())) return &field;
    }
    return nullptr;
}

bool FieldDiffers(const DockConfigField& field, const DockConfig& a, const DockConfig& b) {
    return std::visit(
        [&](auto member) {
            if constexpr (std::is_same_v<decltype(member), float DockConfig::*>) {
                // Steps below what the file keeps are no change.
                return std::fabs(a.*member - b.*member) > (field.kind == FieldKind::Float1 ? 0.05f : 0.005f);
            } else {
                return !(a.*member == b.*member);
            }
        },
        field.member);
}

DockConfig SettingsWithoutLists(const DockConfig& config) {
    DockConfig settings;
    for (const DockConfigField& field : kFields) {
        if (GrowsWithUse(field.kind)) continue;
        std::visit([&](auto member) { settings.*member = config.*member; }, field.member);
    }
    return settings;
}
