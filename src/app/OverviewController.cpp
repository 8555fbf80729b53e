/*
 * Keeps the overview window's rows in step with the account table and the loader. The constructor
 * wires the loader's end-of-load signals to loadEnded and backgroundLoadEnded, the account list's
 * filter changes to the proxy's refilter, and tick clicks to refreshAll. open creates the window
 * on first use, rebuilds every row if the window was hidden, and starts background loads of unread
 * accounts. Rows come from entryOf for idle accounts and from placeholderOf while a load is under
 * way; both read the held_ snapshot and failures_. Background progress is two counters that go
 * back to zero once every started load has ended.
 */
#include "OverviewController.h"

#include <QListWidgetItem>
#include <QMetaObject>

#include "AccountListWidget.h"
#include "OverviewSortFilter.h"
#include "StatusPanels.h"
#include "limits/BlockFileTable.h"
#include "limits/HeldLogs.h"
#include "loader/LoaderCoordinator.h"
#include "platform/platform.h"
#include "uOverview.h"

namespace marlox {

// The initializer list hands rows_ the moved sources_ and hands shownRows_ a pointer to rows_.
// This works only because the header declares sources_, then rows_, then shownRows_.
OverviewController::OverviewController(OverviewSources sources, QObject* parent)
    : QObject(parent),
      sources_(std::move(sources)),
      rows_(sources_.format, sources_.limits),
      shownRows_(new OverviewSortFilter(
          &rows_, [this](int accId) { return accountShown(accId); }, this)) {
    // The last read of every account counts, whether or not the window is open.
    connect(sources_.loader, &LoaderCoordinator::loadFinished, this,
            [this](int accId, bool, ReadOutcome outcome) { loadEnded(accId, outcome); });
    // Background loads end through backgroundLoadEnded, which also advances the progress counters.
    connect(sources_.loader, &LoaderCoordinator::backgroundLoadFinished, this,
            &OverviewController::backgroundLoadEnded);
    connect(sources_.list, &AccountListWidget::filterChanged, shownRows_, &OverviewSortFilter::refilter);
    // A tick can change a row's state, so all rows are refreshed through the coalesced refresh.
    connect(sources_.list, &AccountListWidget::checkBoxClicked, this, &OverviewController::refreshAll);
}

// window_ is a QPointer, so data() is null once the window is gone and the delete then does
// nothing.
OverviewController::~OverviewController() {
    // The window's views show this object's models.
    delete window_.data();
}

TfOverview* OverviewController::window() const { return window_; }

bool OverviewController::isShown() const { return window_ && window_->isVisible(); }

// The account table can grow before the rows are rebuilt, so both counts bound the index: with
// AccountCount 5 and 4 rows, index 4 is rejected.
bool OverviewController::isAccount(int accId) const {
    return accId >= 0 && accId < sources_.accounts->AccountCount && accId < rows_.rowCount();
}

// An account with no item in the list is never shown.
bool OverviewController::accountShown(int accId) const {
    const QListWidgetItem* item = sources_.list->itemOfAccount(accId);
    return item && !item->isHidden();
}

void OverviewController::open() {
    if (!window_) {
        // The window is created once and shows the sorted, filtered proxy and the totals model.
        window_ = new TfOverview(shownRows_, &totals_, sources_.windowParent);
        connect(window_, &TfOverview::accountChosen, this, &OverviewController::accountChosen);
    }
    // A hidden window's rows were let go stale: it starts afresh.
    if (!window_->isVisible()) rebuildAll();
    window_->show();
    window_->raise();
    window_->activateWindow();
    // This runs on every open, so accounts added since the last open are loaded too.
    startBackgroundLoads();
}

// ------------------------------------------------------------------ rows

OverviewEntry OverviewController::placeholderOf(int accId) const {
    // What is known of an account while a read may be writing its records.
    const TAccounts& account = (*sources_.accounts)[accId];
    // Only the name, the state and the favourite mark are set; every count keeps its default
    // value.
    OverviewEntry entry;
    entry.row.name = platform::SystemCodePage().ToUtf8(account.Name);
    entry.row.state = StateOf(account, {held_[static_cast<std::size_t>(accId)], failures_.Failed(accId)});
    entry.favourite = account.isFavorite;
    return entry;
}

OverviewEntry OverviewController::entryOf(int accId) const {
    const TAccounts& account = (*sources_.accounts)[accId];
    // A removed folder keeps its index but no longer counts.
    if (account.isGone) return placeholderOf(accId);
    const AccountFlags flags{held_[static_cast<std::size_t>(accId)], failures_.Failed(accId)};
    // The full row is built from the account's records for the current period.
    return {BuildOverviewRow(account, sources_.period(), flags, platform::SystemCodePage()), account.isFavorite};
}

// Takes a fresh snapshot of held logs and builds one entry per account index. The model reset that
// follows makes every view start over.
void OverviewController::rebuildAll() {
    const int count = sources_.accounts->AccountCount;
    held_ = AccountsWithHeldLog(*sources_.locks, count);
    std::vector<OverviewEntry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    for (int accId = 0; accId < count; ++accId)
        entries.push_back(sources_.loader->isIdle(accId) ? entryOf(accId) : placeholderOf(accId));
    rows_.setEntries(std::move(entries));
    showTotals();
}

// Any number of calls made before control returns to the event loop lead to one refreshRows,
// because refreshDue_ stays set until the queued call runs.
void OverviewController::refreshAll() {
    if (refreshDue_) return;
    refreshDue_ = true;
    QMetaObject::invokeMethod(this, &OverviewController::refreshRows, Qt::QueuedConnection);
}

void OverviewController::refreshRows() {
    // The flag is cleared first, so a call made during this refresh schedules another one.
    refreshDue_ = false;
    // A hidden window is skipped; open rebuilds everything when it is shown again.
    if (!isShown()) return;
    // A change in the number of accounts needs a full reset, and the new rows need the filter's
    // answer.
    if (rows_.rowCount() != sources_.accounts->AccountCount) {
        rebuildAll();
        shownRows_->refilter();
        return;
    }
    held_ = AccountsWithHeldLog(*sources_.locks, sources_.accounts->AccountCount);
    // An account being read keeps its row until its load ends.
    for (int accId = 0; accId < rows_.rowCount(); ++accId) {
        // setEntry tells the views only about rows that actually changed.
        if (sources_.loader->isIdle(accId)) rows_.setEntry(accId, entryOf(accId));
    }
    showTotals();
}

void OverviewController::showTotals() { totals_.setTotals(rows_.totals()); }

void OverviewController::recolour() { rows_.recolour(); }

// ------------------------------------------------------------------ loads

void OverviewController::loadEnded(int accId, ReadOutcome outcome) {
    // Failures are recorded even while the window is closed, so rows built later show them.
    failures_.Note(accId, outcome);
    // Until the end steps are over no read of the account begins: its
    // records may be read here.
    if (!isShown() || !isAccount(accId)) return;
    rows_.setEntry(accId, entryOf(accId));
    showTotals();
}

void OverviewController::backgroundLoadEnded(int accId, ReadOutcome outcome) {
    loadEnded(accId, outcome);
    ++backgroundEnded_;
    // Both counters are reset together once every started load has ended. For example, with 3
    // started, the third end sets both to 0 and loadingText returns empty.
    if (backgroundEnded_ >= backgroundStarted_) backgroundStarted_ = backgroundEnded_ = 0;
    showProgress();
}

// Only idle accounts with LastUpdateLog 0 are queued, so no account already being read is started
// again. A second open during loads adds to the running total.
void OverviewController::startBackgroundLoads() {
    std::vector<int> unread;
    for (int accId = 0; accId < sources_.accounts->AccountCount; ++accId) {
        if (sources_.loader->isIdle(accId) && (*sources_.accounts)[accId].LastUpdateLog == 0) unread.push_back(accId);
    }
    if (unread.empty()) return;
    backgroundStarted_ += static_cast<int>(unread.size());
    sources_.loader->startBackground(unread);
    showProgress();
}

QString OverviewController::loadingText() const {
    // An empty text means no background loads are counted.
    if (backgroundStarted_ == 0) return {};
    return QStringLiteral("Загрузка... %1 / %2").arg(backgroundEnded_).arg(backgroundStarted_);
}

void OverviewController::showProgress() {
    const QString text = loadingText();
    // The window's status line is always updated, including being cleared.
    if (window_) window_->setStatusText(text);
    // The main window's own loads say so in the same panel until they end.
    if (!text.isEmpty() || sources_.loader->pendingLoads() == 0) sources_.status->setText(StatusPanels::kLoading, text);
}

}  // namespace marlox
