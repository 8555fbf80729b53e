/*
 * Builds one flag per account from the lock table, marking each account that some entry in the
 * Held state names.
 */
#include "limits/HeldLogs.h"

namespace marlox {

std::vector<bool> AccountsWithHeldLog(const BlockFileTable& locks, int accountCount) {
    // A negative count yields an empty vector rather than a wrapped size.
    std::vector<bool> held(static_cast<std::size_t>(accountCount > 0 ? accountCount : 0), false);
    // Lock entries are indexed from 1 up to and including BlockCount.
    for (int index = 1; index <= locks.BlockCount(); ++index) {
        const TBlockFiles& entry = locks[index];
        if (entry.state != BlockState::Held) continue;
        if (entry.accountId < 0 || entry.accountId >= accountCount) continue;
        held[static_cast<std::size_t>(entry.accountId)] = true;
    }
    return held;
}

}  // namespace marlox
