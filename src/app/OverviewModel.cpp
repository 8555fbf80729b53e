/*
 * Holds one OverviewEntry per account index and serves it to Qt views. setEntries resets the whole
 * model, while setEntry replaces one row and reports a change only when the entry differs. data
 * maps each role to the entry. Display text comes from OverviewCellText with format_. Colours come
 * from limits_, read again on every paint. Column 0 gets bold for favourites and an icon that
 * depends on whether the limit was exceeded.
 */
#include "OverviewModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

#include "ImageList.h"

namespace marlox {

OverviewModel::OverviewModel(DateFormat format, LimitsSource limits, QObject* parent)
    : QAbstractTableModel(parent), format_(std::move(format)), limits_(std::move(limits)) {}

void OverviewModel::setEntries(std::vector<OverviewEntry> entries) {
    beginResetModel();
    entries_ = std::move(entries);
    endResetModel();
}

void OverviewModel::setEntry(int accountId, OverviewEntry entry) {
    // An index without a row is ignored.
    if (accountId < 0 || accountId >= rowCount()) return;
    OverviewEntry& stored = entries_[static_cast<std::size_t>(accountId)];
    // The defaulted operator== compares the whole entry, so an unchanged row causes no repaint.
    if (stored == entry) return;
    stored = std::move(entry);
    emit dataChanged(index(accountId, 0), index(accountId, kOverviewColumnCount - 1));
}

KindCounts OverviewModel::totals() const {
    KindCounts sums{};
    for (const OverviewEntry& entry : entries_) {
        // Sums each kind across all rows; with no rows every sum is 0.
        for (std::size_t kind = 0; kind < sums.size(); ++kind) sums[kind] += entry.row.counts[kind];
    }
    return sums;
}

void OverviewModel::recolour() {
    // With no rows, index(rowCount() - 1, …) would be invalid.
    if (entries_.empty()) return;
    // Only ForegroundRole is announced, so views repaint colours without asking for text again.
    emit dataChanged(index(0, 0), index(rowCount() - 1, kOverviewColumnCount - 1), {Qt::ForegroundRole});
}

int OverviewModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

int OverviewModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kOverviewColumnCount; }

QVariant OverviewModel::foreground(const OverviewRow& row, int column) const {
    const std::optional<ActionKind> kind = KindOfOverviewColumn(column);
    // Columns that are not counts, or a model without a limits source, get the view's default
    // colour.
    if (!kind || !limits_) return {};
    const std::optional<Rgb> colour = OverviewCountColour(row, *kind, limits_());
    if (!colour) return {};
    return QBrush(QColor(colour->r, colour->g, colour->b));
}

QVariant OverviewModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kOverviewColumnCount) return {};
    const OverviewEntry& entry = entries_[static_cast<std::size_t>(index.row())];
    const bool accountColumn = index.column() == 0;
    switch (role) {
        case Qt::DisplayRole:
            return QString::fromStdString(OverviewCellText(entry.row, index.column(), format_));
        case Qt::ForegroundRole:
            return foreground(entry.row, index.column());
        case Qt::FontRole: {
            if (!accountColumn || !entry.favourite) return {};
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        case Qt::DecorationRole:
            if (!accountColumn) return {};
            // The icon depends only on whether the state is LimitExceeded.
            return ImageList::Icon(AccountImage(entry.row.state == AccountState::LimitExceeded));
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant OverviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    if (section < 0 || section >= kOverviewColumnCount) return {};
    return QString::fromStdString(OverviewColumnCaption(section));
}

Qt::ItemFlags OverviewModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells are selectable but not editable.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace marlox
