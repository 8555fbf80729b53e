/*
 * Counts the accounts with isError set and turns the count into the tray tooltip, whose second
 * line appears only when the count is positive.
 */
#include "limits/MarkedAccounts.h"

namespace marlox {

int CountMarkedAccounts(const AccountTable& accounts) {
    int marked = 0;
    for (int i = 0; i < accounts.AccountCount; ++i) marked += accounts[i].isError ? 1 : 0;
    return marked;
}

std::string TrayToolTip(int markedAccounts) {
    std::string tip = "Marlox";
    if (markedAccounts > 0) tip += "\nПревышен лимит: " + std::to_string(markedAccounts);
    return tip;
}

}  // namespace marlox
