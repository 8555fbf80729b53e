#pragma once
// The accounts that went over a limit, as the tray icon counts them.

#include <string>

#include "accounts/AccountTable.h"

namespace marlox {

// How many accounts carry the over-limit mark (`isError`).
int CountMarkedAccounts(const AccountTable& accounts);

// The tray icon's tooltip: "Marlox", and while accounts are marked a second
// line "Превышен лимит: N".
std::string TrayToolTip(int markedAccounts);

}  // namespace marlox
