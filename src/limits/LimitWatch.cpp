/*
 * Applies the limit decision to the shared account and lock tables. CheckLimit takes the options
 * from a hook, fills in the open-box state and the code page itself, and asks DecideLimit. It then
 * acts in a fixed order: clear the mark, add and try the lock, set the mark, refresh the icons,
 * show the box. openWarnings_ holds the accounts whose box is up, so a check that runs meanwhile
 * gets WarningPending.
 */
#include "limits/LimitWatch.h"

#include <utility>

namespace marlox {

namespace {

// Marks an account's warning box open for as long as it is shown, also when
// showing it throws.
class OpenWarningScope {
public:
    // The constructor marks the box open and the destructor clears it, so an exception thrown by
    // showWarning still removes the account from the set.
    OpenWarningScope(LimitWatch& watch, int accId) : watch_(watch), accId_(accId) {
        watch_.SetWarningOpen(accId_, true);
    }
    ~OpenWarningScope() { watch_.SetWarningOpen(accId_, false); }
    OpenWarningScope(const OpenWarningScope&) = delete;
    OpenWarningScope& operator=(const OpenWarningScope&) = delete;

private:
    LimitWatch& watch_;
    int accId_;
};

}  // namespace

LimitWatch::LimitWatch(AccountTable& accounts, BlockFileTable& locks, Clock clock, const platform::CodePage* codePage)
    : accounts_(accounts), locks_(locks), clock_(std::move(clock)), codePage_(codePage) {}

void LimitWatch::SetWarningOpen(int AccID, bool open) {
    if (open) {
        openWarnings_.insert(AccID);
    } else {
        openWarnings_.erase(AccID);
    }
}

LimitCheckResult LimitWatch::CheckLimit(int AccID, const DailyLimits& limits, const LimitWatchHooks& hooks,
                                        const HourlyLimits& hourly) {
    LimitCheckResult result;
    if (!IsAccount(AccID)) return result;

    LimitCheckOptions options = hooks.options ? hooks.options() : LimitCheckOptions{};
    // Written after the hook runs, so the window's options never decide these two fields.
    options.warningOpen = WarningOpen(AccID);
    options.codePage = codePage_;
    const TDateTime now = clock_();
    result.decision = DecideLimit(accounts_[AccID], limits, now, options, hourly);
    const LimitDecision& decision = result.decision;

    if (decision.clearMark) accounts_[AccID].isError = false;
    if (decision.addLock) AddLock(AccID, now, result, hooks);
    if (decision.setMark) accounts_[AccID].isError = true;
    if (decision.refreshIcons && hooks.refreshIcons) hooks.refreshIcons();
    if (decision.showWarning && hooks.showWarning) {
        // The scope covers only the call, so the account counts as open exactly while the box is
        // shown.
        OpenWarningScope open(*this, AccID);
        hooks.showWarning(decision.warning);
    }
    return result;
}

void LimitWatch::AddLock(int AccID, TDateTime now, LimitCheckResult& result, const LimitWatchHooks& hooks) {
    result.lockIndex = locks_.Add(accounts_[AccID].FilePath, now, AccID);
    // A full table takes no entry; the account is marked all the same.
    result.lockRefused = result.lockIndex == 0;
    if (result.lockRefused) return;
    // Korvex PRO would go on writing until the lock timer's next tick.
    result.lockEvents = locks_.TryNow(result.lockIndex, now);
    // The window hears only of a first try that changed something.
    if (hooks.lockEvents && !result.lockEvents.empty()) hooks.lockEvents(result.lockEvents);
}

std::vector<BlockEvent> LimitWatch::ResetAllErrors() {
    // Every mark is cleared first, then pending locks are cancelled at a single clock reading.
    for (int i = 0; i < accounts_.AccountCount; ++i) accounts_[i].isError = false;
    return locks_.CancelPending(clock_());
}

}  // namespace marlox
