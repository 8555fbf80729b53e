/*
 * Keeps one failure flag per account index, set or cleared by each load that got as far as a read
 * and grown on demand, so any non-negative index can be noted.
 */
#include "view/ReadFailures.h"

#include <cstddef>

namespace marlox {

void ReadFailures::Note(int accountId, ReadOutcome outcome) {
    if (accountId < 0) return;
    if (outcome == ReadOutcome::SkippedThrottled || outcome == ReadOutcome::SkippedNegativeId) return;
    const auto index = static_cast<std::size_t>(accountId);
    // New slots are filled with false, which keeps the rule that an account never noted never
    // failed.
    if (index >= failed_.size()) failed_.resize(index + 1, false);
    // Any outcome but AccessFailed clears the flag.
    failed_[index] = outcome == ReadOutcome::AccessFailed;
}

bool ReadFailures::Failed(int accountId) const {
    if (accountId < 0) return false;
    const auto index = static_cast<std::size_t>(accountId);
    return index < failed_.size() && failed_[index];
}

}  // namespace marlox
