/*
 * Sorts and filters OverviewModel for the window. lessThan compares the source entries with
 * OverviewRowLess. filterAcceptsRow asks the shown_ callback about each account index.
 */
#include "OverviewSortFilter.h"

#include "OverviewModel.h"

namespace marlox {

OverviewSortFilter::OverviewSortFilter(OverviewModel* rows, AccountFilter shown, QObject* parent)
    : QSortFilterProxyModel(parent), rows_(rows), shown_(std::move(shown)) {
    setSourceModel(rows);
    setDynamicSortFilter(true);
}

// The filter's answer lives outside the proxy, so it must be asked again explicitly.
void OverviewSortFilter::refilter() { invalidateFilter(); }

int OverviewSortFilter::accountIdAt(const QModelIndex& index) const {
    const QModelIndex source = mapToSource(index);
    // A source row number is the account index.
    return source.isValid() ? source.row() : -1;
}

bool OverviewSortFilter::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const auto& entries = rows_->entries();
    return OverviewRowLess(entries[static_cast<std::size_t>(left.row())].row,
                           entries[static_cast<std::size_t>(right.row())].row, left.column());
}

bool OverviewSortFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    // Without a callback, every row is shown.
    return !shown_ || shown_(sourceRow);
}

}  // namespace marlox
