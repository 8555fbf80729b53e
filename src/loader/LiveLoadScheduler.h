#pragma once
// Turns changes seen in account logs into loads. An account gets one load at
// a time, started a moment after its first change (so a burst of writes costs
// one read) and no sooner than the reader's 10-second rule lets it read (so a
// log that never stops changing is read about every ten seconds, and loads
// never pile up behind each other). Changes that come while a load of the
// account runs wait for its end.
//
// Only the accounts somebody shows are loaded: the one selected in the main
// window, and those another window (the overview) adds. A change of any other
// account is dropped; choosing it reads its log anyway.
//
// One timer serves every account and runs only while a change waits, so
// watched logs that do not change cost nothing. Lives on the UI thread.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <vector>

#include "accounts/AccountTable.h"
#include "loader/LoaderCoordinator.h"

namespace marlox {

class LiveLoadScheduler : public QObject {
    Q_OBJECT
public:
    using AccountFilter = std::function<bool(int accId)>;

    // From an account's first change to its load, at least.
    static constexpr int kSettleMs = 250;

    // `accounts` and `loader` must outlive the scheduler. Every load the
    // loader runs, whoever asked for it, counts as one under way.
    LiveLoadScheduler(AccountTable& accounts, LoaderCoordinator& loader, QObject* parent = nullptr);

    // The account the main window shows.
    void setShown(AccountFilter shown) { shown_ = std::move(shown); }
    // Accounts another window shows; their changes load them too.
    void setAlsoWatched(AccountFilter alsoWatched) { alsoWatched_ = std::move(alsoWatched); }

    // The log of `accId` changed.
    void logChanged(int accId);
    // Forgets the changes not loaded yet.
    void clear();

    // Accounts with a change not loaded yet.
    int waitingCount() const { return static_cast<int>(waiting_.size()); }
    // Milliseconds until the next look at them; -1 when none is planned.
    int nextLookInMs() const { return timer_.isActive() ? timer_.remainingTime() : -1; }

private:
    struct AccountState {
        bool changed = false;
        int loadsUnderWay = 0;
        qint64 settledAtMs = 0;  // on monotonic_
    };

    AccountState* stateOf(int accId);
    bool isShown(int accId) const;
    void loadBegan(int accId);
    void loadFinished(int accId);
    // Starts the loads that are due and sets the timer for the next one.
    void startDueLoads();
    // Milliseconds until the account may be loaded; 0 for now.
    int waitOf(int accId, const AccountState& state, TDateTime now) const;

    AccountTable& accounts_;
    LoaderCoordinator& loader_;
    AccountFilter shown_;
    AccountFilter alsoWatched_;
    std::vector<AccountState> states_;  // by account index
    std::vector<int> waiting_;          // accounts whose `changed` is set
    QElapsedTimer monotonic_;
    QTimer timer_;
};

}  // namespace marlox
