#include "LockEventNotes.h"

#include <QListWidgetItem>

#include "AccountListWidget.h"

namespace marlox {

LockEventNotes::LockEventNotes(AccountListWidget* list, std::function<QString(int)> captionOf)
    : list_(list), captionOf_(std::move(captionOf)) {}

void LockEventNotes::show(const std::vector<BlockEvent>& events) {
    for (const BlockEvent& event : events) {
        if (event.kind == BlockEventKind::OpenFailed) {
            const QString caption = captionOf_(event.accountId);
            failing_[event.index] = {event.accountId,
                                     QString::fromStdString(LockFailureNote(caption.toStdString(), event.error))};
            refreshItem(event.accountId);
        } else if (event.kind == BlockEventKind::FailureCleared) {
            const auto found = failing_.find(event.index);
            if (found == failing_.end()) continue;
            const int accountId = found->second.first;
            failing_.erase(found);
            refreshItem(accountId);
        }
    }
}

QString LockEventNotes::noteFor(int accountId) const {
    const QListWidgetItem* item = list_->itemOfAccount(accountId);
    return item ? item->toolTip() : QString();
}

void LockEventNotes::refreshItem(int accountId) {
    QListWidgetItem* item = list_->itemOfAccount(accountId);
    if (!item) return;
    // The latest failing entry of the account speaks for it.
    QString note;
    for (const auto& [index, failure] : failing_) {
        if (failure.first == accountId) note = failure.second;
    }
    item->setToolTip(note);
}

}  // namespace marlox
