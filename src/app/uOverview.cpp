/*
 * Builds the summary window as one top-level widget: a sortable grid of accounts over a one-row
 * totals grid, with a status label below. The two grids get their models from the caller and share
 * one look through SetUpGridView. The footer has no header of its own to drag, so it copies the
 * rows' column widths each time the rows' header resizes a section or changes its geometry. A
 * double-click or Enter on a row turns the row into an account id through the sort filter, and
 * emits accountChosen only when that id is not negative.
 */
#include "uOverview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "EventGridDelegate.h"
#include "ImageList.h"
#include "OverviewSortFilter.h"
#include "WindowFont.h"
#include "view/OverviewTable.h"

namespace marlox {

namespace {

// Sizes in pixels: the window opens at 760 by 480, the account column is 200 wide, each count
// column 80 and each moment column 140.
constexpr int kWidth = 760;
constexpr int kHeight = 480;
constexpr int kAccountWidth = 200;
constexpr int kCountWidth = 80;
constexpr int kMomentWidth = 140;

// Settings both grids share: rows of the fixed height kRowHeight with no row header, no editing,
// and no sideways scrolling, so the footer's columns stay under the rows' columns without
// following a scroll position.
void SetUpGridView(QTableView* view) {
    view->verticalHeader()->setVisible(false);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowering the minimum to 1 keeps a style's larger minimum from pushing the 17-pixel default
    // row height up.
    view->verticalHeader()->setMinimumSectionSize(1);
    view->verticalHeader()->setDefaultSectionSize(TfOverview::kRowHeight);
    view->setShowGrid(false);
    view->setWordWrap(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setIconSize(QSize(16, 16));
}

}  // namespace

// Qt::Window makes this a separate window even when it has a parent. The two models are only
// pointed to, never owned.
TfOverview::TfOverview(OverviewSortFilter* rows, QAbstractItemModel* totals, QWidget* parent)
    : QWidget(parent, Qt::Window),
      rows_(rows),
      gridOverview_(new QTableView(this)),
      gridOverviewFooter_(new QTableView(this)),
      statusBar_(new QStatusBar(this)),
      status_(new QLabel(statusBar_)) {
    setObjectName(QStringLiteral("TfOverview"));
    setWindowTitle(QStringLiteral("Сводка"));
    setWindowIcon(ImageList::ApplicationIcon());
    setFont(ClassicWindowFont());
    gridOverview_->setObjectName(QStringLiteral("gridOverview"));
    gridOverviewFooter_->setObjectName(QStringLiteral("gridOverviewFooter"));
    statusBar_->setObjectName(QStringLiteral("StatusBarOverview"));
    status_->setObjectName(QStringLiteral("lOverviewStatus"));
    statusBar_->addWidget(status_, 1);
    statusBar_->setSizeGripEnabled(false);

    // The models go in before the set-up, because resizing header sections needs the models'
    // columns. The rows are set up before the totals, because the totals copy the rows' widths.
    gridOverview_->setModel(rows_);
    gridOverviewFooter_->setModel(totals);
    setUpRows();
    setUpTotals();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(gridOverview_, 1);
    layout->addWidget(gridOverviewFooter_);
    layout->addWidget(statusBar_);
    resize(kWidth, kHeight);
}

void TfOverview::setUpRows() {
    SetUpGridView(gridOverview_);
    gridOverview_->setSelectionMode(QAbstractItemView::SingleSelection);
    gridOverview_->setItemDelegate(new EventGridDelegate(false, gridOverview_));
    // The filter sees Enter before the view does, so the view never handles that key itself.
    gridOverview_->installEventFilter(this);
    connect(gridOverview_, &QAbstractItemView::doubleClicked, this, &TfOverview::choose);

    QHeaderView* header = gridOverview_->horizontalHeader();
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(kRowHeight + 2);
    header->setStretchLastSection(true);
    header->resizeSection(0, kAccountWidth);
    // Column 0 is the account. Each later column is a count when KindOfOverviewColumn gives it a
    // kind, and is then 80 wide; otherwise it holds a moment and is 140 wide.
    for (int column = 1; column < kOverviewColumnCount; ++column) {
        const bool count = KindOfOverviewColumn(column).has_value();
        header->resizeSection(column, count ? kCountWidth : kMomentWidth);
    }
    // The rows keep the account list's order until a header is clicked.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Turning sorting on sorts at once by the indicator's section, so the indicator is cleared to
    // -1 first to keep the incoming order.
    gridOverview_->setSortingEnabled(true);
    // sectionResized covers a user dragging a column. geometriesChanged covers changes to the
    // whole header, such as the stretched last column growing with the window. Both refresh the
    // footer's widths.
    connect(header, &QHeaderView::sectionResized, this, [this] { copyColumnWidths(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { copyColumnWidths(); });
}

TfOverview::~TfOverview() {
    // Hiding the children while the window goes resizes the header, whose
    // signals must not reach a window that is no longer one.
    gridOverview_->horizontalHeader()->disconnect(this);
}

// The footer shows a single row at a fixed height. It cannot be selected or focused and has no
// scroll bars, and its Button background sets it apart from the rows. Its widths are copied once
// here, then kept in step by the rows header's signals.
void TfOverview::setUpTotals() {
    SetUpGridView(gridOverviewFooter_);
    gridOverviewFooter_->setSelectionMode(QAbstractItemView::NoSelection);
    gridOverviewFooter_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridOverviewFooter_->setFocusPolicy(Qt::NoFocus);
    gridOverviewFooter_->setItemDelegate(new EventGridDelegate(true, gridOverviewFooter_));
    gridOverviewFooter_->horizontalHeader()->setVisible(false);
    gridOverviewFooter_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gridOverviewFooter_->setFixedHeight(kRowHeight);
    gridOverviewFooter_->setBackgroundRole(QPalette::Button);
    gridOverviewFooter_->viewport()->setBackgroundRole(QPalette::Button);
    copyColumnWidths();
}

void TfOverview::copyColumnWidths() {
    // The totals sit under the rows' viewport only, so they take the rows'
    // widths rather than stretching under the scroll bar as well.
    const QHeaderView* header = gridOverview_->horizontalHeader();
    // Runs over the rows header's sections by index and gives the footer's column of the same
    // index that same width.
    for (int column = 0; column < header->count(); ++column) {
        gridOverviewFooter_->horizontalHeader()->resizeSection(column, header->sectionSize(column));
    }
}

void TfOverview::setStatusText(const QString& text) { status_->setText(text); }

// Both a double-click and Enter come through here. A negative id is never emitted.
void TfOverview::choose(const QModelIndex& index) {
    const int accountId = rows_->accountIdAt(index);
    if (accountId >= 0) emit accountChosen(accountId);
}

bool TfOverview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gridOverview_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return and the keypad's Enter both choose the current row. Returning true consumes the
        // key; every other event goes on to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose(gridOverview_->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace marlox
