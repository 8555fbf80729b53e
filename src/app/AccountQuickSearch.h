#pragma once
// The account list's quick search: Ctrl+F in the list opens a field that
// filters the list as the user types; Escape closes it and shows all items.

#include <QObject>

class QLineEdit;

namespace marlox {

class AccountListWidget;

class AccountQuickSearch : public QObject {
    Q_OBJECT
public:
    AccountQuickSearch(AccountListWidget* list, QLineEdit* field);

    void open();
    void close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AccountListWidget* list_;
    QLineEdit* field_;
};

}  // namespace marlox
