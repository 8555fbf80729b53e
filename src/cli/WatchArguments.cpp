/*
 * Turns the `watch` command line into WatchArguments and works out which limits the watch uses.
 * WatchParser binds each option to a field of the caller's WatchArguments. ParseLimits,
 * ParseHourLimits and IsHostAndPort check values as they arrive, and a bad value throws
 * OptionError. After parsing, ResolveLimits and ResolveHourLimits use an explicit option if one
 * was given. Otherwise they read the window's settings file, found through --settings or through
 * DefaultSettingsFile in the application-data folder.
 */
#include "cli/WatchArguments.h"

#include <utility>
#include <vector>

#include "accounts/ActionKinds.h"
#include "cli/OptionValues.h"
#include "platform/platform.h"
#include "shell/Settings.h"

namespace marlox::cli {

namespace {

// The upper bound for --interval, one day in seconds; the option's help and error texts repeat it
// as 86400.
constexpr int kMaxIntervalSeconds = 86400;

// Splits at every comma with no trimming and keeps empty fields. "1,,3" gives three fields with an
// empty middle one, and "" gives a single empty field, so a count check alone does not catch empty
// values.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(',', begin)) != std::string::npos; begin = end + 1)
        fields.push_back(text.substr(begin, end - begin));
    fields.push_back(text.substr(begin));
    return fields;
}

}  // namespace

std::optional<DailyLimits> ParseLimits(const std::string& text) {
    const std::vector<std::string> fields = SplitAtCommas(text);
    // Any count other than one field per action kind is refused before a number is read, so
    // "1000,1000" fails here.
    if (fields.size() != kActionKindCount) return std::nullopt;
    DailyLimits limits;
    for (const ActionKindInfo& kind : kActionKinds) {
        // A field is taken by its kind's IndexOf position, so the order in the text is fixed by
        // IndexOf and not by the order of kActionKinds. The value goes into the DailyLimits member
        // that the kind points to.
        const std::optional<int> value = ParseNumber<int>(fields[IndexOf(kind.kind)]);
        // A daily limit below 1 is refused: "1000,0,1000" gives nullopt.
        if (!value || *value < 1) return std::nullopt;
        limits.*kind.limit = *value;
    }
    return limits;
}

std::optional<HourlyLimits> ParseHourLimits(const std::string& text) {
    const std::vector<std::string> fields = SplitAtCommas(text);
    if (fields.size() != kActionKindCount) return std::nullopt;
    HourlyLimits limits;
    for (const ActionKindInfo& kind : kActionKinds) {
        const std::optional<int> value = ParseNumber<int>(fields[IndexOf(kind.kind)]);
        // The floor here is kHourlyLimitOff rather than 1, so the "none" value is accepted and
        // anything below it is not.
        if (!value || *value < kHourlyLimitOff) return std::nullopt;
        // The target member comes from kHourlyLimitFields, indexed the same way as the text field.
        limits.*kHourlyLimitFields[IndexOf(kind.kind)] = *value;
    }
    return limits;
}

bool IsHostAndPort(const std::string& text) {
    // The last colon separates host from port, so in "a:b:80" the host is "a:b". A colon at
    // position 0 would leave an empty host and is refused.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    const std::optional<int> port = ParseNumber<int>(std::string_view(text).substr(colon + 1));
    return port && *port >= 1 && *port <= 65535;
}

// Every handler captures `into` by reference, so the returned parser may only be used while that
// WatchArguments is alive.
OptionParser WatchParser(WatchArguments& into) {
    std::vector<Option> options{
        AppDataOption(into.appData),
        Valued("--settings", "FILE",
               "the window's settings.ini to take the limits from (default: Marlox/settings.ini "
               "in the application-data folder)",
               StoreText(into.settingsFile, "--settings needs a file")),
        Valued("--limits", "FOLLOWS,UNFOLLOWS,LIKES", "daily limits, in place of those of the settings file",
               [&into](const std::string& value) {
                   // The result is stored before it is checked, so a bad value leaves limits empty
                   // when the error is thrown.
                   into.limits = ParseLimits(value);
                   if (!into.limits)
                       throw OptionError("--limits needs three whole numbers from 1, as 1000,1000,1000: " + value);
               }),
        Valued("--hour-limits", "FOLLOWS,UNFOLLOWS,LIKES",
               "limits per clock hour of today, 0 for none, in place of those of the settings file (default: none)",
               [&into](const std::string& value) {
                   into.hourLimits = ParseHourLimits(value);
                   if (!into.hourLimits)
                       throw OptionError("--hour-limits needs three whole numbers from 0, as 30,0,60: " + value);
               }),
        Flag("--stop-on-limit", "hold the log of an account that goes over a limit for a minute, as the window does",
             [&into] { into.stopOnLimit = true; }),
        Valued("--interval", "SECONDS", "time between reads of the logs, 1 to 86400 (default 60)",
               StoreNumber<int>(
                   into.intervalSeconds, [](int n) { return n >= 1 && n <= kMaxIntervalSeconds; },
                   "--interval must be a whole number of seconds from 1 to 86400")),
        Valued("--metrics", "HOST:PORT", "serve metrics for Prometheus at http://HOST:PORT/metrics",
               [&into](const std::string& value) {
                   // The address is only checked for form here; the text is stored as given and
                   // first opened by StartMetrics.
                   if (!IsHostAndPort(value))
                       throw OptionError("--metrics needs HOST:PORT, as 127.0.0.1:9464: " + value);
                   into.metricsAddress = value;
               }),
    };
    // The regional date options are appended after the watch's own options.
    for (Option& option : RegionalOptions(into.regional)) options.push_back(std::move(option));
    return OptionParser("marlox-cli watch", {}, std::move(options));
}

std::filesystem::path DefaultSettingsFile(const std::optional<std::string>& appData) {
    const std::filesystem::path folder =
        appData ? platform::PathFromUtf8(*appData) : platform::GetSpecialFolderPath(platform::CSIDL_APPDATA);
    // An unknown folder gives an empty path, which SettingsOfTheWindow turns into the defaults
    // without reading any file.
    if (folder.empty()) return {};
    return folder / "Marlox" / std::string(kSettingsFileName);
}

namespace {

// The window's settings as its controls show them; a missing or unreadable
// file gives the defaults.
Settings SettingsOfTheWindow(const WatchArguments& arguments) {
    const std::filesystem::path file = arguments.settingsFile ? platform::PathFromUtf8(*arguments.settingsFile)
                                                              : DefaultSettingsFile(arguments.appData);
    return file.empty() ? Settings::Defaults() : ShownInControls(LoadSettings(file));
}

}  // namespace

DailyLimits ResolveLimits(const WatchArguments& arguments) {
    if (arguments.limits) return *arguments.limits;
    // The loaded Settings is a temporary; the cast selects its DailyLimits base, which is copied
    // into the return value. Each resolve reads the file again, so the two resolves can see
    // different contents if the file changes between them.
    return static_cast<const DailyLimits&>(SettingsOfTheWindow(arguments));
}

HourlyLimits ResolveHourLimits(const WatchArguments& arguments) {
    if (arguments.hourLimits) return *arguments.hourLimits;
    return static_cast<const HourlyLimits&>(SettingsOfTheWindow(arguments));
}

}  // namespace marlox::cli
