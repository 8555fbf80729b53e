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
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            list_->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace marlox
