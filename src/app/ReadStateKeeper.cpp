/*
 * Restores the accounts' read states from the file at start-up, takes a fresh encoded state from
 * each account whose read completes, and writes all taken states back. States are kept as encoded
 * strings indexed by account id, so a write only composes them. A single-shot timer spaces the
 * writes after reads. Those writes run from a copy on a one-thread pool; write() waits for that
 * pool before its own write.
 */
#include "ReadStateKeeper.h"

#include <QTimer>
#include <iostream>

#include "accounts/ReadState.h"
#include "accounts/ReadStateFormat.h"
#include "loader/LoaderCoordinator.h"
#include "shell/ReadStateFile.h"

namespace marlox {

ReadStateKeeper::ReadStateKeeper(AccountTable& accounts, const LoaderCoordinator& loader, QObject* parent)
    : QObject(parent), accounts_(accounts), pending_(new QTimer(this)) {
    pending_->setSingleShot(true);
    connect(pending_, &QTimer::timeout, this, &ReadStateKeeper::writeInBackground);
    writer_.setMaxThreadCount(1);
    connect(&loader, &LoaderCoordinator::loadFinished, this,
            [this](int accId, bool, ReadOutcome outcome) { readFinished(accId, outcome); });
}

void ReadStateKeeper::restore(const std::filesystem::path& file) {
    file_ = file;
    const std::vector<LogReadState> states = LoadReadStateFile(file_, std::cerr);
    // The entry each account got is kept in encoded form, so later writes carry it even if that
    // account is never read again.
    for (const RestoredState& restored : RestoreReadStates(accounts_, states)) {
        const auto id = static_cast<std::size_t>(restored.accountId);
        if (entries_.size() <= id) entries_.resize(id + 1);
        entries_[id] = EncodeReadStateEntry(states[restored.entry]);
    }
}

void ReadStateKeeper::write() {
    if (file_.empty()) return;
    pending_->stop();
    // Waiting for the pool first keeps a queued background write with older states from landing
    // after this one.
    writer_.waitForDone();
    WriteReadStateFile(file_, ComposeReadStateFile(entries_), std::cerr);
    sinceWrite_.start();
}

void ReadStateKeeper::writeInBackground() {
    if (file_.empty()) return;
    // The states as they are now, in a copy of its own for the writer.
    writer_.start(
        [file = file_, entries = entries_] { WriteReadStateFile(file, ComposeReadStateFile(entries), std::cerr); });
    sinceWrite_.start();
}

void ReadStateKeeper::readFinished(int accId, ReadOutcome outcome) {
    // Any other outcome left the account as it was.
    if (outcome != ReadOutcome::Completed || file_.empty()) return;
    if (accId < 0 || accId >= accounts_.AccountCount) return;
    keep(accId);
    writeSoon();
}

void ReadStateKeeper::keep(int accId) {
    const auto id = static_cast<std::size_t>(accId);
    if (entries_.size() <= id) entries_.resize(id + 1);
    const TAccounts& account = accounts_[accId];
    const std::optional<std::uint64_t> size = LogSizeNow(account.FilePath);
    // A log gone right after its read has nothing to resume.
    entries_[id] = size ? EncodeReadStateEntry(TakeReadState(account, *size)) : std::string();
}

void ReadStateKeeper::writeSoon() {
    // A pending timer already covers this read, since the write composes entries_ as they are when
    // it fires.
    if (pending_->isActive()) return;
    // With no write yet, the elapsed time counts as a full spacing, so the first read writes at
    // once; with a 60 s spacing and 20 s since the last write, the timer is started for 40 s.
    const auto since = std::chrono::milliseconds(sinceWrite_.isValid() ? sinceWrite_.elapsed() : spacing_.count());
    if (since >= spacing_) {
        writeInBackground();
    } else {
        pending_->start(spacing_ - since);
    }
}

}  // namespace marlox
