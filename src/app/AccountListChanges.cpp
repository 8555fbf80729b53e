/*
 * Updates the account list for a folder change with repaints held off, dropping items of gone
 * accounts before inserting items for returned and added ones.
 */
#include "AccountListChanges.h"

#include "AccountListWidget.h"
#include "ImageList.h"

namespace marlox {

void ShowFolderChanges(AccountListWidget& list, const AccountTable& table, const AppliedFolderChanges& changes,
                       const std::function<QString(int accountId)>& captionOf) {
    list.setUpdatesEnabled(false);
    for (const int id : changes.gone) list.removeAccount(id);
    // An account that already has an item is left as it is, since insertAccount returns early for
    // it.
    for (const auto* shown : {&changes.back, &changes.added}) {
        for (const int id : *shown) {
            list.insertAccount(id, captionOf(id), AccountImage(table[id].isError), table[id].isFavorite);
        }
    }
    list.setUpdatesEnabled(true);
}

}  // namespace marlox
