#pragma once
// The simulator's command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "accounts/DateText.h"
#include "platform/platform.h"

namespace marlox::sim {

inline constexpr int kMaxAccounts = 1000;
inline constexpr int kMaxHistoryDays = 3650;
inline constexpr double kMaxRate = 1000.0;

inline constexpr int kMaxOverLimitCount = 1000000;
inline constexpr double kMaxRestartAfter = 86400.0;
inline constexpr double kMaxSpeed = 3600.0;

// An account of its own whose today's log holds these counts, the last
// action of each kind written when the run starts.
struct OverLimitAccount {
    std::string name;
    int follows = 0;
    int unfollows = 0;
    int likes = 0;
    bool operator==(const OverLimitAccount&) const = default;
};

struct SimOptions {
    std::filesystem::path appData;
    int accounts = 0;
    int historyDays = 7;
    double rate = 1.0;
    // None: run until SIGINT or SIGTERM. Zero: history only.
    std::optional<double> duration;
    std::uint64_t seed = 1;
    std::optional<std::string> datePattern;
    std::optional<char> timeSeparator;
    std::optional<std::filesystem::path> truthFile;
    // Logs left by an earlier run are replaced only when asked.
    bool replace = false;
    // Added after the --accounts ones, in the order given.
    std::vector<OverLimitAccount> overLimit;
    // A stopped task is started again this many seconds after it stopped;
    // none: it stays stopped.
    std::optional<double> restartAfter;
    // The simulated wall clock begins at this local moment (none: now) and
    // runs `speed` times as fast as real time; pacing stays in real time.
    std::optional<TDateTime> start;
    double speed = 1.0;
    // Every append leaves a random tail of its text for the next append of
    // the same log, so readers meet unfinished last lines.
    bool cutLines = false;
    // Percent of live actions before which the account's task is started
    // again.
    int restartTasksPercent = 0;
};

struct ParsedArguments {
    std::optional<SimOptions> options;
    bool helpRequested = false;
    // Set when the arguments are bad.
    std::string error;
};

// `args` without the program name.
ParsedArguments ParseSimArguments(const std::vector<std::string>& args);
// The help --help prints: the usage and every option.
std::string UsageText();
// The usage alone, shown under a fault in the arguments.
std::string UsageSynopsis();

// The regional format the logs are written in: the user's, with the pattern
// and separator from the command line put in its place when given.
DateFormat ResolveDateFormat(const SimOptions& options, const platform::RegionalFormat& user);

}  // namespace marlox::sim
