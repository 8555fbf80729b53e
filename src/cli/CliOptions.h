#pragma once
// Small helpers shared by the commands of marlox-cli.

#include <optional>
#include <string>
#include <string_view>

#include "accounts/DateText.h"

namespace marlox::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitBadDateOrTime = 3;

// The user's regional format, with --date-format / --time-separator applied.
// Empty optional and a message on stderr when an option value is unusable.
struct RegionalOverrides {
    std::optional<std::string> datePattern;
    std::optional<std::string> timeSeparator;
};
std::optional<DateFormat> ResolveDateFormat(const RegionalOverrides& overrides);

}  // namespace marlox::cli
