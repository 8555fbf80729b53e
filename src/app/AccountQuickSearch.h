#pragma once
// The account list's quick search: Ctrl+F in the list opens a field that
// filters the list as the user types. Escape, in the field or the list,
// clears the filter and closes the field; Enter with exactly one match
// chooses that account, as a click on it does.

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
    void chooseSoleMatch();

    AccountListWidget* list_;
    QLineEdit* field_;
};

}  // namespace marlox
