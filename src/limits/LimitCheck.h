#pragma once
// The rule of the limit check: is Korvex PRO going past one of the user's
// daily limits on an account right now, and what follows from it. Pure: the
// account, the limits, the moment and the options go in, a decision comes
// out; LimitWatch carries the decision out.

#include <string>
#include <string_view>

#include "accounts/AccountTable.h"
#include "accounts/DailyLimits.h"
#include "accounts/HourCounts.h"
#include "accounts/HourlyLimits.h"
#include "accounts/TDateTime.h"
#include "platform/platform.h"

namespace marlox {

inline constexpr std::string_view kLimitWarningCaption = "Превышение лимитов в программе Korvex PRO";

// An action counts as current when it is less than this old.
inline constexpr int kLimitActivitySeconds = 180;

// The kinds of action whose count on `day` is above its limit and whose
// latest action is current, as their warning words ("подпискам", ...) in the
// order of the kinds, joined by ", ". Empty when none.
std::string ExceededKindWords(const TDayEvents& day, const TAccounts& account, const DailyLimits& limits,
                              TDateTime now);

// Follows the word of a kind that is over its hourly limit only.
inline constexpr std::string_view kPerHourWord = " (в час)";

// As above, and besides a kind within its daily limit whose count in the hour
// of `now` (`hours` are the day's) is above its hourly limit, with a current
// action: its word then ends in kPerHourWord ("подпискам (в час)"). With
// every hourly limit off the words are those of the daily rule alone.
std::string ExceededKindWords(const TDayEvents& day, const HourCounts& hours, const TAccounts& account,
                              const DailyLimits& limits, const HourlyLimits& hourly, TDateTime now);

// "Аккаунт <name> - превышен лимит по <words>."
std::string LimitWarningText(std::string_view nameUtf8, std::string_view words);

struct LimitWarning {
    std::string caption;  // kLimitWarningCaption
    std::string text;     // LimitWarningText
};

struct LimitCheckOptions {
    bool showMessage = false;  // "Уведомлять о превышении лимитов"
    bool stopTask = false;  // "Попытаться остановить задачу при превышении лимитов"
    // A warning box for this account is still open: its alert is under way,
    // so the check raises no second one.
    bool warningOpen = false;
    // The code page account names are kept in; the system's when null.
    const platform::CodePage* codePage = nullptr;
};

enum class LimitVerdict {
    NotToday,        // the last day record is not today's: nothing changes, icons stay
    WithinLimits,    // nothing over its limit and current: the mark clears
    Alert,           // the mark was clear: lock as chosen, the mark, then the box as chosen
    AlreadyMarked,   // alerted before and the mark still stands: nothing is raised
    WarningPending,  // a box for this account is still open: nothing is raised
};

struct LimitDecision {
    LimitVerdict verdict = LimitVerdict::NotToday;
    std::string words;          // ExceededKindWords; empty unless the condition holds
    bool clearMark = false;     // isError := false
    bool showWarning = false;   // show `warning` and wait until it is closed
    bool addLock = false;       // add a lock entry for the account's log
    bool setMark = false;       // isError := true, after the lock, before the box
    bool refreshIcons = false;  // run RefreshAccIcons at the end
    LimitWarning warning;       // filled whenever `words` is not empty
};

// CheckLimit's decision for `account` at `now`; `hourly` adds the hourly
// rule for the kinds that have one.
LimitDecision DecideLimit(const TAccounts& account, const DailyLimits& limits, TDateTime now,
                          const LimitCheckOptions& options, const HourlyLimits& hourly = {});

}  // namespace marlox
