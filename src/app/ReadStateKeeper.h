#pragma once
// Keeps the read-state file for the window: at start-up it puts what the
// last run's reads left into the accounts, so their first reads take only
// what the logs gained meanwhile; after reads it writes the file, at most
// once a minute, and at the end once more.
//
// Lives on the UI thread. An account's state is taken when the loader hands
// its read over (loadFinished): then no read of that account runs, so the
// keeper never looks at records a loader is writing. A write puts out the
// states taken so far, whatever loads are under way. The writes after reads
// go to disk on a thread of their own, one after the other, so the window
// does not wait for the disk; the last write waits for them and is made
// before the keeper returns.

#include <QElapsedTimer>
#include <QObject>
#include <QThreadPool>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/LogReader.h"

class QTimer;

namespace marlox {

class LoaderCoordinator;

class ReadStateKeeper : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kWriteSpacing = std::chrono::minutes(1);

    // `accounts` and `loader` must outlive the keeper.
    ReadStateKeeper(AccountTable& accounts, const LoaderCoordinator& loader, QObject* parent = nullptr);

    // Once the accounts are found and before any load: reads `file` into the
    // accounts; later writes go to it. Wrong contents are told on stderr
    // and the file is written anew at the next write.
    void restore(const std::filesystem::path& file);
    // Writes the file now and waits for it; nothing before restore.
    void write();

    // The least time between two writes after reads.
    void setWriteSpacing(std::chrono::milliseconds spacing) { spacing_ = spacing; }
    const std::filesystem::path& file() const { return file_; }

private:
    void readFinished(int accId, ReadOutcome outcome);
    void keep(int accId);
    void writeSoon();
    void writeInBackground();

    AccountTable& accounts_;
    std::filesystem::path file_;
    std::vector<std::string> entries_;  // encoded, by account id; empty when none
    QTimer* pending_ = nullptr;
    QElapsedTimer sinceWrite_;
    std::chrono::milliseconds spacing_ = kWriteSpacing;
    QThreadPool writer_;  // one thread: the writes keep their order
};

}  // namespace marlox
