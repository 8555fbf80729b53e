#pragma once
// Runs the overview for the main window: opens the one window "Сводка", keeps
// its rows in step with the account table (a row is rebuilt when a load of
// its account ends, all of them when the period, the marks or the locks may
// have changed), loads in the background every account not read yet, and
// tells how far those loads got. Reads of a log are never waited for: a row
// is built only while no load of its account is under way.

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

#include "OverviewModel.h"
#include "OverviewTotalsModel.h"
#include "accounts/AccountTable.h"
#include "accounts/DailyLimits.h"
#include "accounts/DateText.h"
#include "accounts/LogReader.h"
#include "view/PeriodDays.h"
#include "view/ReadFailures.h"

class QWidget;

namespace marlox {

class AccountListWidget;
class BlockFileTable;
class LoaderCoordinator;
class OverviewSortFilter;
class StatusPanels;
class TfOverview;

// What the overview reads from the main window; all of it outlives the
// controller.
struct OverviewSources {
    AccountTable* accounts = nullptr;
    LoaderCoordinator* loader = nullptr;
    const BlockFileTable* locks = nullptr;
    AccountListWidget* list = nullptr;  // its order, quick search and ticks
    StatusPanels* status = nullptr;     // panel 1 tells the loads' progress
    DateFormat format = DateFormat::User();
    std::function<Period()> period;
    std::function<DailyLimits()> limits;
    QWidget* windowParent = nullptr;
};

class OverviewController : public QObject {
    Q_OBJECT
public:
    explicit OverviewController(OverviewSources sources, QObject* parent = nullptr);
    ~OverviewController() override;

    // Shows the window, or brings it to the front when it is open, and
    // loads the accounts not read yet.
    void open();
    // Rebuilds every row soon, once for all the calls of one pass.
    void refreshAll();
    // Repaints the counts in the colours of the current limits.
    void recolour();
    // "Загрузка... 120 / 1000" while background loads run; empty otherwise.
    QString loadingText() const;

    // Null until first opened.
    TfOverview* window() const;
    // Whether the window is on screen, so its rows should follow the logs.
    bool isOpen() const { return isShown(); }

signals:
    // Double-click or Enter on the row of `accountId`.
    void accountChosen(int accountId);

private:
    bool isShown() const;
    bool isAccount(int accId) const;
    void loadEnded(int accId, ReadOutcome outcome);
    void backgroundLoadEnded(int accId, ReadOutcome outcome);
    void rebuildAll();
    void refreshRows();
    void showTotals();
    void startBackgroundLoads();
    void showProgress();
    OverviewEntry entryOf(int accId) const;
    OverviewEntry placeholderOf(int accId) const;
    bool accountShown(int accId) const;

    OverviewSources sources_;
    ReadFailures failures_;
    std::vector<bool> held_;  // by account, as of the last refresh
    OverviewModel rows_;
    OverviewTotalsModel totals_;
    OverviewSortFilter* shownRows_;
    QPointer<TfOverview> window_;
    bool refreshDue_ = false;
    int backgroundStarted_ = 0;
    int backgroundEnded_ = 0;
};

}  // namespace marlox
