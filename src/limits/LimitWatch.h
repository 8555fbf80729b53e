#pragma once
// CheckLimit and "Сбросить все ошибки" carried out on the account table and
// the lock table. The window supplies the parts that are its own through
// hooks: the check boxes, the warning box, the account icons and the lock's
// notes.

#include <functional>
#include <set>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/DailyLimits.h"
#include "accounts/TDateTime.h"
#include "limits/BlockFileTable.h"
#include "limits/LimitCheck.h"
#include "platform/platform.h"

namespace marlox {

struct LimitWatchHooks {
    // The two options as their check boxes stand when the check starts.
    std::function<LimitCheckOptions()> options;
    // Shows the warning box and returns when the user has closed it. Other
    // checks, of this account too, may run while it is open. By then the
    // lock entry is made and tried and the mark is set: an alert stops the
    // task even while nobody is there to close the box.
    std::function<void(const LimitWarning&)> showWarning;
    // RefreshAccIcons.
    std::function<void()> refreshIcons;
    // What the lock entry's first try changed (the log held, or its open
    // failing), told before the warning box is shown.
    std::function<void(const std::vector<BlockEvent>&)> lockEvents;
};

struct LimitCheckResult {
    LimitDecision decision;
    int lockIndex = 0;                   // the lock entry made, 0 when none
    bool lockRefused = false;            // a lock was due but the lock table is full
    std::vector<BlockEvent> lockEvents;  // of the lock entry's first try
};

class LimitWatch {
public:
    // Both tables must outlive the watch. `clock` gives the moment of the
    // check, which is also that of its lock entry.
    LimitWatch(AccountTable& accounts, BlockFileTable& locks, Clock clock,
               const platform::CodePage* codePage = nullptr);

    // CheckLimit(AccID): nothing for an index outside the table. An alert
    // acts first and asks later: the lock entry is made and tried at once,
    // the mark set and the icons refreshed, and only then the box is shown.
    // The hourly limits that are on count as the daily ones do.
    LimitCheckResult CheckLimit(int AccID, const DailyLimits& limits, const LimitWatchHooks& hooks,
                                const HourlyLimits& hourly = {});

    // "Сбросить все ошибки": clears every mark and cancels every pending lock
    // entry. The window then runs RefreshAccIcons and makes the returned
    // events known.
    std::vector<BlockEvent> ResetAllErrors();

    // A warning box for the account is open; while it is, the account's
    // checks raise no second alert. CheckLimit sets it for as long as
    // `showWarning` runs.
    bool WarningOpen(int AccID) const { return openWarnings_.count(AccID) != 0; }
    void SetWarningOpen(int AccID, bool open);

private:
    void AddLock(int AccID, TDateTime now, LimitCheckResult& result, const LimitWatchHooks& hooks);
    bool IsAccount(int AccID) const { return AccID >= 0 && AccID < accounts_.AccountCount; }

    AccountTable& accounts_;
    BlockFileTable& locks_;
    Clock clock_;
    const platform::CodePage* codePage_;
    std::set<int> openWarnings_;
};

}  // namespace marlox
