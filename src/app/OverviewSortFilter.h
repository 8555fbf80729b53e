#pragma once
// The overview's rows as the window shows them: in the order of the column
// whose header was clicked (by the core's rule), and only the accounts the
// account list's quick search leaves visible.

#include <QSortFilterProxyModel>
#include <functional>

namespace marlox {

class OverviewModel;

class OverviewSortFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    // Whether the account at `accountId` is to be shown.
    using AccountFilter = std::function<bool(int accountId)>;

    OverviewSortFilter(OverviewModel* rows, AccountFilter shown, QObject* parent = nullptr);

    // Asks the filter again for every row.
    void refilter();
    // The account a row of this model stands for; -1 for none.
    int accountIdAt(const QModelIndex& index) const;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    OverviewModel* rows_;
    AccountFilter shown_;
};

}  // namespace marlox
