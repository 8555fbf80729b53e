#pragma once
// The exit codes of every marlox-cli command, and what each means, as
// `marlox-cli --help` and the README list them.

#include <array>
#include <string_view>

namespace marlox::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitNoAccount = 1;
inline constexpr int kExitUsageOrFile = 2;
inline constexpr int kExitBadLogLine = 3;

struct ExitCodeMeaning {
    int code;
    std::string_view meaning;
};

inline constexpr std::array<ExitCodeMeaning, 4> kExitCodes{{
    {kExitOk, "done"},
    {kExitNoAccount, "no accounts folder, or no such account"},
    {kExitUsageOrFile, "usage error, or a file that is missing or cannot be opened, read or written"},
    {kExitBadLogLine, "a log line (task header date or bracketed time) that does not parse"},
}};

}  // namespace marlox::cli
