#pragma once
// Shows in the account list what a change of the accounts folder did to the
// account table: items for new accounts and for those whose folder is back,
// none for those gone. The other items keep their ticks, images and place;
// the selection and the quick search's filter stay as they are.

#include <QString>
#include <functional>

#include "accounts/AccountTable.h"
#include "accounts/FolderChanges.h"

namespace marlox {

class AccountListWidget;

void ShowFolderChanges(AccountListWidget& list, const AccountTable& table, const AppliedFolderChanges& changes,
                       const std::function<QString(int accountId)>& captionOf);

}  // namespace marlox
