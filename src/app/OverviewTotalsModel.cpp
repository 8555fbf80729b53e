/*
 * A single-row model holding the sums of every count kind, kept apart from the account rows.
 * setTotals replaces the sums and tells views only when they changed.
 */
#include "OverviewTotalsModel.h"

namespace marlox {

void OverviewTotalsModel::setTotals(const KindCounts& totals) {
    // Unchanged totals cause no repaint.
    if (totals == totals_) return;
    totals_ = totals;
    emit dataChanged(index(0, 0), index(0, kOverviewColumnCount - 1), {Qt::DisplayRole});
}

int OverviewTotalsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

int OverviewTotalsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kOverviewColumnCount;
}

QVariant OverviewTotalsModel::data(const QModelIndex& index, int role) const {
    // Only row 0 exists; any other index yields an empty value.
    if (!index.isValid() || index.row() != 0 || index.column() >= kOverviewColumnCount) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(OverviewTotalsCellText(totals_, index.column()));
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags OverviewTotalsModel::flags(const QModelIndex& index) const {
    // Cells are enabled but not selectable.
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace marlox
