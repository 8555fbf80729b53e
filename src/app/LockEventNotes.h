#pragma once
// Makes the lock table's events known without piling them up: each entry
// has at most one note, shown as the tooltip of its account's item. A log
// that cannot be locked says so until the entry is held, cancelled or
// released; a held log says until when it is held, and the note goes with
// the release.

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

    // The list's items are those of another accounts folder now: the notes
    // of the old ones are dropped, and none is put on a new item.
    void forgetAll() { notes_.clear(); }

    // The note shown on account `accountId`'s item; empty when none.
    QString noteFor(int accountId) const;

private:
    struct Note {
        int accountId;
        QString text;
    };

    void setNote(const BlockEvent& event, const QString& text);
    void clearNote(int entryIndex);
    void refreshItem(int accountId);

    AccountListWidget* list_;
    std::function<QString(int)> captionOf_;
    // Entries with something to tell, by entry index.
    std::map<int, Note> notes_;
};

}  // namespace marlox
