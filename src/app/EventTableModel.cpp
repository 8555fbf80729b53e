/*
 * Serves either the day rows or the single totals row of an EventTable through the Qt model
 * interface, without owning the table. setTable swaps the pointer inside a model reset. Cell text
 * and captions come from CellText and ColumnCaption. Count colours come from CountCellColour, with
 * the limits fetched from the source on each paint. Only day rows are selectable.
 */
#include "EventTableModel.h"

#include <QBrush>
#include <QColor>

namespace marlox {

namespace {

constexpr int kColumns = kEventColumnCount;

}  // namespace

EventTableModel::EventTableModel(Part part, LimitsSource limits, QObject* parent)
    : QAbstractTableModel(parent), part_(part), limits_(std::move(limits)) {}

void EventTableModel::setTable(const EventTable* table) {
    beginResetModel();
    table_ = table;
    endResetModel();
}

int EventTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // The totals row is there from the start, empty until the first fill.
    if (part_ == Part::Totals) return 1;
    return table_ ? static_cast<int>(table_->days.size()) : 0;
}

int EventTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumns; }

const EventRow* EventTableModel::rowAt(int row) const {
    if (!table_ || row < 0) return nullptr;
    // For the totals part only row 0 exists, and it maps to the table's totals row.
    if (part_ == Part::Totals) return row == 0 ? &table_->totals : nullptr;
    if (static_cast<std::size_t>(row) >= table_->days.size()) return nullptr;
    return &table_->days[static_cast<std::size_t>(row)];
}

QVariant EventTableModel::foreground(int column, const EventRow& cells) const {
    const std::optional<ActionKind> kind = KindOfColumn(column);
    // Columns that hold no action kind keep the default colour, and so does a model built without
    // a limits source, such as the totals model the grid creates.
    if (!kind || !limits_) return {};
    const auto colour = CountCellColour(cells.kind, *kind, cells.counts[IndexOf(*kind)], limits_());
    if (!colour) return {};
    return QBrush(QColor(colour->r, colour->g, colour->b));
}

QVariant EventTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.column() < 0 || index.column() >= kColumns) return {};
    const EventRow* cells = rowAt(index.row());
    switch (role) {
        case Qt::DisplayRole:
            // While no table is set, the totals row shows empty text rather than no data.
            if (!cells) return QString();
            return QString::fromStdString(CellText(*cells, index.column()));
        case Qt::ForegroundRole:
            return cells ? foreground(index.column(), *cells) : QVariant();
        case Qt::TextAlignmentRole:
            // Every cell is left-aligned and vertically centred, matching the header's default
            // alignment.
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
        default:
            return {};
    }
}

QVariant EventTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(ColumnCaption(section));
    return {};
}

Qt::ItemFlags EventTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    if (part_ == Part::Totals) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace marlox
