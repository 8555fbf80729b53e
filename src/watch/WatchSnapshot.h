#pragma once
// The watch's figures after a cycle, as the metrics publish them: per
// account and kind of action, and for the watch as a whole.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/ActionKinds.h"
#include "accounts/DailyLimits.h"

namespace marlox::watch {

// The `kind` label of each kind of action, in the order of kActionKinds.
inline constexpr std::array<std::string_view, kActionKindCount> kKindLabels{"follow", "unfollow", "like"};

struct AccountFigures {
    std::string account;  // the account's folder name, UTF-8
    // The counts of the day record dated today; 0 when there is none.
    std::array<std::int64_t, kActionKindCount> today{};
    // The counts of that record in the current clock hour; 0 when there is none.
    std::array<std::int64_t, kActionKindCount> thisHour{};
    // Never falls (ActionTotals).
    std::array<std::uint64_t, kActionKindCount> total{};
    // Unix time of the latest action of each kind; none when there is none.
    std::array<std::optional<double>, kActionKindCount> lastAction{};
    bool overLimit = false;  // isError
    bool logHeld = false;    // a lock entry holds its log
    std::uint64_t readFailures = 0;
};

struct WatchSnapshot {
    DailyLimits limits;  // as they count: none below 1
    std::vector<AccountFigures> accounts;
};

}  // namespace marlox::watch
