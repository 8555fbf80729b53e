/*
 * Copies an account's read results to and from a LogReadState, so a state saved after one run can
 * restore the account's days, latest moments and resume point in the next.
 */
#include "accounts/ReadState.h"

#include <algorithm>
#include <cstddef>

#include "platform/platform.h"

namespace marlox {

bool HasReadState(const TAccounts& account) { return !account.Events.empty(); }

LogReadState TakeReadState(const TAccounts& account, std::uint64_t logSize) {
    LogReadState state;
    state.logPath = platform::PathToUtf8(account.FilePath);
    state.logSize = logSize;
    // Takes at most DateCount + 1 records, the days in use, with a negative DateCount counted as
    // 0; e.g. DateCount 3 with 10 records copies 4.
    const auto used = std::min(account.Events.size(), static_cast<std::size_t>(std::max(account.DateCount, 0)) + 1);
    state.days.assign(account.Events.begin(), account.Events.begin() + static_cast<std::ptrdiff_t>(used));
    for (const ActionKindInfo& kind : kActionKinds) state.lastMoments[IndexOf(kind.kind)] = account.*kind.lastMoment;
    state.resume = account.resume;
    return state;
}

void PutReadState(const LogReadState& state, TAccounts& account) {
    account.Events = state.days;
    account.DateCount = static_cast<std::int32_t>(state.days.size()) - 1;
    if (account.DateCount < 0) account.DateCount = 0;
    for (const ActionKindInfo& kind : kActionKinds) account.*kind.lastMoment = state.lastMoments[IndexOf(kind.kind)];
    account.resume = state.resume;
}

}  // namespace marlox
