#pragma once
// Which accounts have their log held by a lock entry right now, as the
// overview's state column tells it.

#include <vector>

#include "limits/BlockFileTable.h"

namespace marlox {

// By account index, 0 to accountCount-1: whether an entry made for the
// account holds its log. Entries made for no account, or for one past the
// end, are left out.
std::vector<bool> AccountsWithHeldLog(const BlockFileTable& locks, int accountCount);

}  // namespace marlox
