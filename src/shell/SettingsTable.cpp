#include "shell/SettingsTable.h"

#include <array>

namespace marlox {

namespace {

using enum SettingType;

constexpr std::array<SettingEntry, 8> kEntries{{
    {"Limits", "Add", Integer, 1000, "se1", &Settings::follows},
    {"Limits", "Del", Integer, 1000, "se2", &Settings::unfollows},
    {"Limits", "Like", Integer, 1000, "se3", &Settings::likes},
    {"Limits", "ShowMsg", Boolean, 0, "cbLimitShowMsg", &Settings::limitShowMsg},
    {"Limits", "Stop", Boolean, 0, "cbLimitStop", &Settings::limitStop},
    {"View", "NotEmptyDay", Boolean, 1, "cbEmpty", &Settings::hideEmptyDays},
    {"View", "AutoRefresh", Boolean, 1, "cbAutoRefresh", &Settings::autoRefresh},
    {"View", "AutoRefreshMin", Integer, 5, "seMinute", &Settings::autoRefreshMinutes},
}};

}  // namespace

std::span<const SettingEntry> SettingsTable() { return kEntries; }

}  // namespace marlox
