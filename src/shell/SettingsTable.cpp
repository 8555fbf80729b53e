#include "shell/SettingsTable.h"

#include <array>

namespace marlox {

namespace {

using enum SettingType;

constexpr std::array<SettingEntry, 8> kEntries{{
    {"Limits", "Add", Integer, 1000, &Settings::follows},
    {"Limits", "Del", Integer, 1000, &Settings::unfollows},
    {"Limits", "Like", Integer, 1000, &Settings::likes},
    {"Limits", "ShowMsg", Boolean, 0, &Settings::limitShowMsg},
    {"Limits", "Stop", Boolean, 0, &Settings::limitStop},
    {"View", "NotEmptyDay", Boolean, 1, &Settings::hideEmptyDays},
    {"View", "AutoRefresh", Boolean, 1, &Settings::autoRefresh},
    {"View", "AutoRefreshMin", Integer, 5, &Settings::autoRefreshMinutes},
}};

}  // namespace

std::span<const SettingEntry> SettingsTable() { return kEntries; }

}  // namespace marlox
