#pragma once
// The window "Сводка": every account at once, one row each, with the sums of
// the main window's period, under them the totals, and a status line for the
// loads that fill the rows in. A view only: what it shows is handed to it.

#include <QWidget>

class QAbstractItemModel;
class QLabel;
class QStatusBar;
class QTableView;

namespace marlox {

class OverviewSortFilter;

class TfOverview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 17;

    // `rows` and `totals` must outlive the window.
    TfOverview(OverviewSortFilter* rows, QAbstractItemModel* totals, QWidget* parent = nullptr);
    ~TfOverview() override;

    void setStatusText(const QString& text);

signals:
    // A row was double-clicked, or Enter was pressed on it.
    void accountChosen(int accountId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpRows();
    void setUpTotals();
    void copyColumnWidths();
    void choose(const QModelIndex& index);

    OverviewSortFilter* rows_;
    QTableView* gridOverview_;
    QTableView* gridOverviewFooter_;
    QStatusBar* statusBar_;
    QLabel* status_;
};

}  // namespace marlox
