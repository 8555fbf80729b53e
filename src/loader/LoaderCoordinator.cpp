#include "loader/LoaderCoordinator.h"

#include <QMetaObject>
#include <QPointer>
#include <QRunnable>
#include <QThread>
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace marlox {

namespace {

ReadResult ReadWithLogReader(int accountId, TAccounts& account, const LogReaderOptions& options) {
    return LogReader(options).Read(accountId, account);
}

// A read that ended in anything but a system error is a fault of the program:
// it must not pass for a log that could not be opened, so it is told on
// stderr. One write for the whole line, so that reports of loaders running
// at once do not interleave.
void ReportUnexpectedReadError(int accountId, const TAccounts& account, const platform::CodePage* codePage,
                               const char* what) noexcept {
    try {
        const platform::CodePage& names = codePage != nullptr ? *codePage : platform::SystemCodePage();
        const std::string line = "marlox: reading the log of account " + std::to_string(accountId) + " \"" +
                                 names.ToUtf8(account.Name) + "\" failed unexpectedly: " + what + "\n";
        std::cerr << line << std::flush;
    } catch (...) {
        // Out of memory for the report itself: the read still ends as failed.
    }
}

}  // namespace

LoaderCoordinator::LoaderCoordinator(AccountTable& accounts, LogReaderOptions readerOptions, QObject* parent)
    : QObject(parent), accounts_(accounts), readerOptions_(std::move(readerOptions)), readStep_(ReadWithLogReader) {
    qRegisterMetaType<marlox::ReadOutcome>("marlox::ReadOutcome");
    pool_.setThreadPriority(QThread::LowPriority);
    setMaxThreadCount(QThread::idealThreadCount());
}

LoaderCoordinator::~LoaderCoordinator() {
    queue_.ShutDown();   // loaders that have not taken an account take none
    prompt_.shutDown();  // loaders waiting on a message go on at once
    pool_.clear();
    // The reads under way write into the account table; let them end before
    // the table can go. What they deliver is dropped with this object.
    pool_.waitForDone();
}

void LoaderCoordinator::setAccessFailurePresenter(AccessFailurePrompt::Presenter presenter) {
    prompt_.setPresenter(std::move(presenter));
}

void LoaderCoordinator::setReadStep(ReadStep step) { readStep_ = std::move(step); }

void LoaderCoordinator::setMaxThreadCount(int threads) {
    pool_.setMaxThreadCount(std::clamp(threads, kMinThreads, kMaxThreads));
}

int LoaderCoordinator::maxThreadCount() const { return pool_.maxThreadCount(); }

void LoaderCoordinator::startInteractive(int accId) {
    const LoadRequest request{accId, false, 0};
    slots_.Record(request.slot, request.accountId, request.isAuto);
    emit loadBegan(request.slot, request.accountId, request.isAuto);
    start(request);
}

void LoaderCoordinator::startAuto(const std::vector<int>& favouriteIds) {
    int slot = 0;
    for (const int accId : favouriteIds) {
        const LoadRequest request{accId, true, ++slot};
        slots_.Record(request.slot, request.accountId, request.isAuto);
        emit loadBegan(request.slot, request.accountId, request.isAuto);
        start(request);
    }
}

void LoaderCoordinator::startBackground(const std::vector<int>& accountIds) {
    for (const int accId : accountIds) start(LoadRequest{accId, false, -1, true});
}

void LoaderCoordinator::startLive(int accId, bool isAuto) {
    const LoadRequest request{accId, isAuto, kNoSlot};
    emit loadBegan(request.slot, request.accountId, request.isAuto);
    start(request);
}

void LoaderCoordinator::start(const LoadRequest& request) {
    ++(request.isBackground ? pendingBackgroundLoads_ : pendingLoads_);
    if (request.accountId < 0 || request.accountId >= accounts_.AccountCount) {
        // No account to read; the end steps still come, after this handler.
        const AccountLoadQueue::Batch batch{request.accountId, {request}};
        QMetaObject::invokeMethod(
            this, [this, batch] { deliver(batch, ReadOutcome::SkippedNegativeId); }, Qt::QueuedConnection);
        return;
    }
    if (queue_.Add(request)) scheduleTaker();
}

void LoaderCoordinator::scheduleTaker() {
    pool_.start(QRunnable::create([this] { runNextRead(); }));
}

void LoaderCoordinator::runNextRead() {
    // Qt's LowPriority is no more than a wish on Linux; the reads must yield
    // to the window for real, or a sweep over many logs makes it stutter.
    thread_local const bool lowered = (platform::LowerThisThreadPriority(), true);
    (void)lowered;
    std::optional<AccountLoadQueue::Batch> batch = queue_.TakeNext();
    if (!batch) return;
    const int accountId = batch->accountId;

    LogReaderOptions options = readerOptions_;
    // A sweep over every account must not raise a box per unreadable log;
    // whoever asked for the sweep shows the failure its own way.
    const bool someoneWaits = std::any_of(batch->requests.begin(), batch->requests.end(),
                                          [](const LoadRequest& request) { return !request.isBackground; });
    options.onAccessFailure = [this, accountId, someoneWaits](const std::string& message) {
        if (someoneWaits) prompt_.showAndWait(accountId, QString::fromStdString(message));
    };
    // A load that fails still gets its end steps.
    ReadOutcome outcome = ReadOutcome::AccessFailed;
    try {
        outcome = readStep_(accountId, accounts_[accountId], options).outcome;
    } catch (const std::system_error&) {
        // The system refused the log (its opener threw): an access failure
        // like those the reader reports itself.
    } catch (const std::exception& e) {
        ReportUnexpectedReadError(accountId, accounts_[accountId], readerOptions_.codePage, e.what());
    } catch (...) {
        ReportUnexpectedReadError(accountId, accounts_[accountId], readerOptions_.codePage, "unknown exception");
    }

    QMetaObject::invokeMethod(
        this, [this, finished = std::move(*batch), outcome] { deliver(finished, outcome); }, Qt::QueuedConnection);
}

void LoaderCoordinator::deliver(const AccountLoadQueue::Batch& batch, ReadOutcome outcome) {
    for (const LoadRequest& request : batch.requests) {
        if (!deliverOne(request, outcome)) return;
    }
    if (batch.accountId >= 0 && batch.accountId < accounts_.AccountCount && queue_.FinishDelivery(batch.accountId)) {
        scheduleTaker();
    }
}

// False when a slot destroyed this object: a slot connected to the end steps
// may run a modal loop or even destroy it.
bool LoaderCoordinator::deliverOne(const LoadRequest& request, ReadOutcome outcome) {
    const QPointer<LoaderCoordinator> alive(this);
    if (request.isBackground) {
        --pendingBackgroundLoads_;
        emit backgroundLoadFinished(request.accountId, outcome);
    } else {
        --pendingLoads_;
        emit loadFinished(request.accountId, request.isAuto, outcome);
    }
    return !alive.isNull();
}

}  // namespace marlox
