#pragma once
// The event table on screen: `gridMain` with the header and the day rows, and
// under it a one-row view of the totals that stays in place while the days
// scroll. Both share the column widths. The grid keeps the table it shows,
// which is also the text a save writes out.

#include <QObject>

#include "EventTableModel.h"
#include "view/EventTable.h"

class QTableView;

namespace marlox {

class EventGrid : public QObject {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 17;

    EventGrid(QTableView* days, QTableView* totals, EventTableModel::LimitsSource limits, QObject* parent = nullptr);

    // Refills both views at once; they repaint once.
    void showTable(EventTable table);
    const EventTable& table() const { return table_; }

    // Repaints the counts so their colours follow the current limits.
    void recolour();

private:
    void setUpView(QTableView* view, bool selectable);
    void copyColumnWidths();

    QTableView* days_;
    QTableView* totals_;
    EventTable table_;
    EventTableModel daysModel_;
    EventTableModel totalsModel_;
};

}  // namespace marlox
