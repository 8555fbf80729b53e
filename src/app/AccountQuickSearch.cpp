#include "AccountQuickSearch.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "AccountListWidget.h"

namespace marlox {

AccountQuickSearch::AccountQuickSearch(AccountListWidget* list, QLineEdit* field)
    : QObject(list), list_(list), field_(field) {
    field_->setPlaceholderText(QStringLiteral("Быстрый поиск аккаунта"));
    field_->setClearButtonEnabled(true);
    field_->hide();
    field_->installEventFilter(this);
    list_->installEventFilter(this);
    connect(list_, &AccountListWidget::searchRequested, this, &AccountQuickSearch::open);
    connect(field_, &QLineEdit::textChanged, list_, &AccountListWidget::setFilter);
}

void AccountQuickSearch::open() {
    field_->show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
}

void AccountQuickSearch::close() {
    field_->clear();  // shows all items again through textChanged
    field_->hide();
    list_->setFocus(Qt::OtherFocusReason);
}

bool AccountQuickSearch::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || field_->isHidden()) return QObject::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // In the list too: the field has handed the focus on, but the filter is still in force.
    if (key == Qt::Key_Escape && (watched == field_ || watched == list_)) {
        close();
        return true;
    }
    if (watched != field_) return QObject::eventFilter(watched, event);
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The focus first: the read of the account takes it back to the list when it ends.
        list_->setFocus(Qt::OtherFocusReason);
        chooseSoleMatch();
        return true;
    }
    if (key == Qt::Key_Down) {
        list_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AccountQuickSearch::chooseSoleMatch() {
    QListWidgetItem* match = list_->visibleItem(0);
    if (match && !list_->visibleItem(1)) list_->chooseItem(match);
}

}  // namespace marlox
