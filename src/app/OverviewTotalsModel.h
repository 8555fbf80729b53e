#pragma once
// The overview's "Итого" row as a Qt model of its own, so that it stays under
// the account rows whatever their order.

#include <QAbstractTableModel>

#include "view/OverviewTable.h"

namespace marlox {

class OverviewTotalsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setTotals(const KindCounts& totals);
    const KindCounts& totals() const { return totals_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    KindCounts totals_{};
};

}  // namespace marlox
