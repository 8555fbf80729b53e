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
};

struct ParsedArguments {
    std::optional<SimOptions> options;
    bool helpRequested = false;
    // Set when the arguments are bad.
    std::string error;
};

// `args` without the program name.
ParsedArguments ParseSimArguments(const std::vector<std::string>& args);
std::string UsageText();

// The regional format the logs are written in: the user's, with the pattern
// and separator from the command line put in its place when given.
DateFormat ResolveDateFormat(const SimOptions& options, const platform::RegionalFormat& user);

}  // namespace marlox::sim
