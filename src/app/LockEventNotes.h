#pragma once
// Makes the lock table's events known without piling them up: a log that
// cannot be locked gets one note, as the tooltip of its account's item,
// which goes once the entry is held, cancelled or released.

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "limits/BlockFileTable.h"

namespace marlox {

class AccountListWidget;

class LockEventNotes {
public:
    // `captionOf` gives the list caption of an account index; empty for none.
    LockEventNotes(AccountListWidget* list, std::function<QString(int accountId)> captionOf);

    void show(const std::vector<BlockEvent>& events);

    // The note shown on account `accountId`'s item; empty when none.
    QString noteFor(int accountId) const;

private:
    void refreshItem(int accountId);

    AccountListWidget* list_;
    std::function<QString(int)> captionOf_;
    // Entries whose open is failing: entry index -> (account, note).
    std::map<int, std::pair<int, QString>> failing_;
};

}  // namespace marlox
