#pragma once
// Runs the loads of accounts: each read on a bounded pool of loader threads
// below normal priority, its begin and end on the UI thread.
//
// Lives on the UI thread. Loads of one account never overlap: a load asked
// for while the same account is queued joins that read, one asked for while
// the account is being read gets one more read after it (see
// AccountLoadQueue). Every load gets its own loadFinished (a background load
// its backgroundLoadFinished), also when it was merged, skipped or failed. A read that throws ends as AccessFailed;
// unless what it threw is a std::system_error (the system refused the log), the account and the exception's what() go
// to stderr. The UI thread never waits for a read, except that destroying the coordinator waits for the reads already
// under way (those not yet begun are dropped), since they write into the account table. Nothing is delivered after
// destruction.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/LogReader.h"
#include "loader/AccessFailurePrompt.h"
#include "loader/AccountLoadQueue.h"
#include "loader/LoaderSlots.h"

namespace marlox {

class LoaderCoordinator : public QObject {
    Q_OBJECT
public:
    // One read of an account on a loader thread; the default runs the log
    // reader with `options`. Tests wrap it to watch the reads.
    using ReadStep = std::function<ReadResult(int accountId, TAccounts& account, const LogReaderOptions& options)>;

    static constexpr int kMinThreads = 2;
    static constexpr int kMaxThreads = 8;

    // `accounts` must outlive the coordinator; its entries are not added or
    // removed while loads run. `readerOptions.onAccessFailure` is replaced:
    // the failure message goes to the presenter set below.
    LoaderCoordinator(AccountTable& accounts, LogReaderOptions readerOptions, QObject* parent = nullptr);
    ~LoaderCoordinator() override;

    // Loads `accId` in slot 0.
    void startInteractive(int accId);
    // One auto load per favourite, slot k for the k-th id (from 1), in order.
    void startAuto(const std::vector<int>& favouriteIds);
    // One background load per id, in order, read after every other load. No
    // slot and no loadBegan; a log that cannot be opened shows no message
    // unless another load of the account shares the read.
    void startBackground(const std::vector<int>& accountIds);
    // A load for a change seen in the account's log. It takes no slot;
    // `isAuto` as for a tick's load: the limit check follows it.
    void startLive(int accId, bool isAuto);

    // Shows the access-failure message modally (a loader waits meanwhile).
    void setAccessFailurePresenter(AccessFailurePrompt::Presenter presenter);
    // Set before the first load.
    void setReadStep(ReadStep step);
    // The clock of the reader's 10-second rule (the system's by default); set
    // while no load runs. Tests put a clock of their own here.
    void setReaderClock(Clock clock) { readerOptions_.clock = std::move(clock); }
    const Clock& readerClock() const { return readerOptions_.clock; }
    // Clamped to kMinThreads..kMaxThreads; by default the machine's cores.
    void setMaxThreadCount(int threads);
    int maxThreadCount() const;

    const LoaderSlots& loaderSlots() const { return slots_; }
    // Loads started whose loadFinished has not come yet.
    int pendingLoads() const { return pendingLoads_; }
    // Background loads started whose backgroundLoadFinished has not come yet.
    int pendingBackgroundLoads() const { return pendingBackgroundLoads_; }
    // No load of the account is queued or under way, nor are its end steps
    // still to come: until the next start, the UI thread may read its records.
    bool isIdle(int accId) const { return queue_.IsIdle(accId); }

Q_SIGNALS:
    // The begin step, emitted from startInteractive/startAuto itself.
    void loadBegan(int slot, int accId, bool isAuto);
    // The end steps, queued to the UI thread once the read is over: the
    // account's records are complete and no read of it runs until the
    // slots connected here have returned.
    void loadFinished(int accId, bool isAuto, marlox::ReadOutcome outcome);
    // The end step of a background load, queued the same way.
    void backgroundLoadFinished(int accId, marlox::ReadOutcome outcome);

private:
    void start(const LoadRequest& request);
    void scheduleTaker();
    void runNextRead();  // on a loader thread
    void deliver(const AccountLoadQueue::Batch& batch, ReadOutcome outcome);
    bool deliverOne(const LoadRequest& request, ReadOutcome outcome);

    AccountTable& accounts_;
    LogReaderOptions readerOptions_;
    ReadStep readStep_;
    AccessFailurePrompt prompt_;
    AccountLoadQueue queue_;
    LoaderSlots slots_;
    QThreadPool pool_;
    int pendingLoads_ = 0;
    int pendingBackgroundLoads_ = 0;
};

}  // namespace marlox

Q_DECLARE_METATYPE(marlox::ReadOutcome)
