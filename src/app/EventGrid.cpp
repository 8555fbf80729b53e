/*
 * Wires the event grid's two table views: the days view with its header, and the one-row totals
 * view beneath it. Each view has its own EventTableModel over the single table the grid keeps. The
 * days header's column widths are copied to the totals view whenever they change, so the columns
 * line up. showTable swaps in a new table while both models are detached, and recolour only
 * repaints, because the colours are read from the limits at paint time.
 */
#include "EventGrid.h"

#include <QHeaderView>
#include <QTableView>

#include "EventGridDelegate.h"

namespace marlox {

EventGrid::EventGrid(QTableView* days, QTableView* totals, EventTableModel::LimitsSource limits, QObject* parent)
    : QObject(parent),
      days_(days),
      totals_(totals),
      daysModel_(EventTableModel::Part::Days, std::move(limits)),
      totalsModel_(EventTableModel::Part::Totals, {}) {
    days_->setModel(&daysModel_);
    totals_->setModel(&totalsModel_);
    // The delegates are parented to their views, which delete them; only the totals' delegate
    // draws bold text.
    days_->setItemDelegate(new EventGridDelegate(false, days_));
    totals_->setItemDelegate(new EventGridDelegate(true, totals_));
    setUpView(days_, true);
    setUpView(totals_, false);

    QHeaderView* header = days_->horizontalHeader();
    header->setVisible(true);
    header->setSectionResizeMode(QHeaderView::Stretch);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setFixedHeight(kRowHeight + 2);

    // The totals sit under the days' viewport only, so they take the days'
    // column widths rather than stretching under the scroll bar as well.
    totals_->horizontalHeader()->setVisible(false);
    // Fixed mode lets copyColumnWidths set each section; Stretch here would override the copied
    // widths.
    totals_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    totals_->setFixedHeight(kRowHeight);
    totals_->setBackgroundRole(QPalette::Button);
    totals_->viewport()->setBackgroundRole(QPalette::Button);
    connect(header, &QHeaderView::sectionResized, this, [this] { copyColumnWidths(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { copyColumnWidths(); });
    // An initial copy, since the signals fire only on later changes.
    copyColumnWidths();
}

void EventGrid::setUpView(QTableView* view, bool selectable) {
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(selectable ? QAbstractItemView::SingleSelection : QAbstractItemView::NoSelection);
    // The totals view always shows its one row, so it neither scrolls nor takes focus.
    if (!selectable) {
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setFocusPolicy(Qt::NoFocus);
    }
}

void EventGrid::copyColumnWidths() {
    const QHeaderView* header = days_->horizontalHeader();
    // Both models report the same column count, so each days section has a matching totals section
    // to resize.
    for (int column = 0; column < header->count(); ++column) {
        totals_->horizontalHeader()->resizeSection(column, header->sectionSize(column));
    }
}

void EventGrid::showTable(EventTable table) {
    // Both models point at the stored table; swap it in between the resets
    // so neither ever sees a table that is being replaced.
    daysModel_.setTable(nullptr);
    totalsModel_.setTable(nullptr);
    table_ = std::move(table);
    daysModel_.setTable(&table_);
    totalsModel_.setTable(&table_);
}

void EventGrid::recolour() { days_->viewport()->update(); }

}  // namespace marlox
