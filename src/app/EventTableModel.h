#pragma once
// One part of the event table as a Qt model: the day rows (with the header
// captions) or the totals row. The grid shows the two parts in two views so
// that the totals stay in sight while the days scroll.

#include <QAbstractTableModel>
#include <functional>

#include "view/CellColour.h"
#include "view/EventTable.h"

namespace marlox {

class EventTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Part { Days, Totals };
    // Read afresh whenever a cell is painted, so a new limit recolours at once.
    using LimitsSource = std::function<DailyLimits()>;

    EventTableModel(Part part, LimitsSource limits, QObject* parent = nullptr);

    // `table` must outlive its use here; the grid keeps it.
    void setTable(const EventTable* table);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const EventRow* rowAt(int row) const;
    QVariant foreground(int column, const EventRow& cells) const;

    Part part_;
    LimitsSource limits_;
    const EventTable* table_ = nullptr;
};

}  // namespace marlox
