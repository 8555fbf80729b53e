#pragma once
// The command line of `marlox-cli watch` and what it resolves to.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "accounts/DailyLimits.h"
#include "accounts/HourlyLimits.h"
#include "cli/CliOptions.h"
#include "cli/OptionParser.h"

namespace marlox::cli {

struct WatchArguments {
    std::optional<std::string> appData;
    std::optional<std::string> settingsFile;
    std::optional<DailyLimits> limits;
    std::optional<HourlyLimits> hourLimits;
    bool stopOnLimit = false;
    int intervalSeconds = 60;
    std::optional<std::string> metricsAddress;  // HOST:PORT
    RegionalOverrides regional;
};

OptionParser WatchParser(WatchArguments& into);

// FOLLOWS,UNFOLLOWS,LIKES, each a whole number from 1; none otherwise.
std::optional<DailyLimits> ParseLimits(const std::string& text);

// FOLLOWS,UNFOLLOWS,LIKES per hour, each a whole number from 0 (0: none for
// that kind); none otherwise.
std::optional<HourlyLimits> ParseHourLimits(const std::string& text);

// HOST:PORT with a port from 1 to 65535 and a host that is not empty.
bool IsHostAndPort(const std::string& text);

// The window's settings file: Marlox/settings.ini in the application-data
// folder (`appData` when given); empty when that folder is unknown.
std::filesystem::path DefaultSettingsFile(const std::optional<std::string>& appData);

// The limits that count: --limits, else those of the settings file (as the
// window's boxes show them), else the defaults.
DailyLimits ResolveLimits(const WatchArguments& arguments);
// The hourly limits that count: --hour-limits, else those of the settings
// file, else none.
HourlyLimits ResolveHourLimits(const WatchArguments& arguments);

}  // namespace marlox::cli
