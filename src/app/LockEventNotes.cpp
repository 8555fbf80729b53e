/*
 * Keeps at most one note per lock-table entry, keyed by entry index. Each account's list item
 * shows the note of that account's highest-indexed entry. show maps each event to a note change: a
 * failed open or a hold sets the entry's note, and a cleared failure or a release removes it.
 * Every change recomputes the tooltip of the affected account.
 */
#include "LockEventNotes.h"

#include <QListWidgetItem>

#include "AccountListWidget.h"

namespace marlox {

LockEventNotes::LockEventNotes(AccountListWidget* list, std::function<QString(int)> captionOf)
    : list_(list), captionOf_(std::move(captionOf)) {}

void LockEventNotes::show(const std::vector<BlockEvent>& events) {
    for (const BlockEvent& event : events) {
        switch (event.kind) {
            case BlockEventKind::OpenFailed: {
                const QString caption = captionOf_(event.accountId);
                setNote(event, QString::fromStdString(LockFailureNote(caption.toStdString(), event.error)));
                break;
            }
            case BlockEventKind::Held:
                setNote(event, QString::fromStdString(LockHeldNote(event.holdEnd)));
                break;
            case BlockEventKind::FailureCleared:
            case BlockEventKind::Released:
                clearNote(event.index);
                break;
        }
    }
}

QString LockEventNotes::noteFor(int accountId) const {
    const QListWidgetItem* item = list_->itemOfAccount(accountId);
    return item ? item->toolTip() : QString();
}

void LockEventNotes::setNote(const BlockEvent& event, const QString& text) {
    // Overwrites any earlier note for the same entry, which is what limits each entry to one note.
    notes_[event.index] = {event.accountId, text};
    refreshItem(event.accountId);
}

void LockEventNotes::clearNote(int entryIndex) {
    const auto found = notes_.find(entryIndex);
    if (found == notes_.end()) return;
    const int accountId = found->second.accountId;
    notes_.erase(found);
    refreshItem(accountId);
}

void LockEventNotes::refreshItem(int accountId) {
    QListWidgetItem* item = list_->itemOfAccount(accountId);
    // An account with no item in the list keeps its notes stored but shows nothing.
    if (!item) return;
    // The latest entry of the account with something to tell speaks for it.
    QString note;
    for (const auto& [index, entryNote] : notes_) {
        if (entryNote.accountId == accountId) note = entryNote.text;
    }
    item->setToolTip(note);
}

}  // namespace marlox
