#include "shell/SettingsTable.h"

#include <array>
#include <cstddef>

#include "accounts/ActionKinds.h"
#include "accounts/HourlyLimits.h"

namespace marlox {

namespace {

using enum SettingType;

// The keys after the limits.
constexpr std::array<SettingEntry, 6> kOptionEntries{{
    {"Limits", "ShowMsg", Boolean, 0, &Settings::limitShowMsg},
    {"Limits", "Stop", Boolean, 0, &Settings::limitStop},
    {"View", "NotEmptyDay", Boolean, 1, &Settings::hideEmptyDays},
    {"View", "AutoRefresh", Boolean, 1, &Settings::autoRefresh},
    {"View", "AutoRefreshMin", Integer, 5, &Settings::autoRefreshMinutes},
    // Added later than the others: after them, so their order stays.
    {"View", "LiveUpdate", Boolean, 1, &Settings::liveUpdate, true},
}};

// The keys added later, after all of the above.
constexpr std::array<SettingEntry, 1> kLaterViewEntries{{
    {"View", "Chart", Boolean, 0, &Settings::showChart, true},
}};

// The limit of each kind of action first, in the kinds' order, then the
// options, then the hourly limits and the later view keys.
constexpr auto kEntries = [] {
    std::array<SettingEntry, kActionKindCount + kOptionEntries.size() + kActionKindCount + kLaterViewEntries.size()>
        entries{};
    std::size_t i = 0;
    for (const ActionKindInfo& kind : kActionKinds) {
        entries[i++] = {"Limits", kind.limitKey, Integer, kDefaultDailyLimit,
                        static_cast<std::int32_t Settings::*>(kind.limit)};
    }
    for (const SettingEntry& entry : kOptionEntries) entries[i++] = entry;
    for (std::size_t kind = 0; kind < kActionKindCount; ++kind) {
        entries[i++] = {"Limits",
                        kHourlyLimitKeys[kind],
                        Integer,
                        kHourlyLimitOff,
                        static_cast<std::int32_t Settings::*>(kHourlyLimitFields[kind]),
                        true};
    }
    for (const SettingEntry& entry : kLaterViewEntries) entries[i++] = entry;
    return entries;
}();

}  // namespace

std::span<const SettingEntry> SettingsTable() { return kEntries; }

}  // namespace marlox
