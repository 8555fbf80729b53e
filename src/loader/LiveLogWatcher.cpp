/*
 * Owns a QFileSystemWatcher only while enabled, and maps each watched path to its account and
 * back. start watches the accounts folder, then each present account's log, or its folder when it
 * has no log, and compares the folder once. pathChanged sends log changes to the LiveLoadScheduler
 * and folder changes to a settle timer that calls lookAtFolder. lookAtFolder changes the table
 * only when no load is pending; otherwise it sets lookWhenIdle_ so the loadFinished handler
 * retries.
 */
#include "loader/LiveLogWatcher.h"

#include <QFileSystemWatcher>
#include <iostream>
#include <string>
#include <vector>

#include "accounts/Discovery.h"

namespace marlox {

namespace {

QString PathText(const std::filesystem::path& path) {
    QString text = QString::fromStdString(platform::PathToUtf8(path));
    // The accounts folder is kept with a trailing separator; a watch is not.
    while (text.size() > 1 && (text.endsWith(u'/') || text.endsWith(u'\\'))) text.chop(1);
    return text;
}

}  // namespace

LiveLogWatcher::LiveLogWatcher(AccountTable& accounts, LoaderCoordinator& loader, const platform::CodePage& codePage,
                               QObject* parent)
    : QObject(parent), accounts_(accounts), loader_(loader), codePage_(codePage), loads_(accounts, loader) {
    folderSettle_.setSingleShot(true);
    folderSettle_.setInterval(kFolderSettleMs);
    connect(&folderSettle_, &QTimer::timeout, this, &LiveLogWatcher::lookAtFolder);
    // A folder change put off by loads is looked at once they are all over.
    connect(&loader_, &LoaderCoordinator::loadFinished, this, [this] {
        // Waits for every pending load, not just this one; start(0) runs the look from the event
        // loop rather than inside this handler.
        if (lookWhenIdle_ && loader_.pendingLoads() == 0) {
            lookWhenIdle_ = false;
            folderSettle_.start(0);
        }
    });
}

LiveLogWatcher::~LiveLogWatcher() = default;

void LiveLogWatcher::setEnabled(bool enabled) {
    if (enabled == isEnabled()) return;
    if (enabled) {
        start();
    } else {
        stop();
    }
}

void LiveLogWatcher::start() {
    watcher_ = new QFileSystemWatcher(this);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) { pathChanged(path, true); });
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& path) { pathChanged(path, false); });
    refused_.clear();
    refusalReported_ = false;
    folderPath_ = PathText(accountsDir_);
    // The folder first: with the system's limit met, new accounts still show.
    if (platform::DirectoryExists(accountsDir_)) watcher_->addPath(folderPath_);
    // Cleared for this pass, so the first refusal in the loop below stops the remaining accounts
    // from being tried.
    limitMet_ = false;
    for (int accId = 0; accId < accounts_.AccountCount; ++accId) {
        if (!accounts_[accId].isGone) watchAccount(accId, Pass::Many);
    }
    reportRefusedWatches();
    // What changed while nobody watched.
    lookAtFolder();
}

void LiveLogWatcher::stop() {
    delete watcher_;
    watcher_ = nullptr;
    accountOfPath_.clear();
    pathOfAccount_.clear();
    refused_.clear();
    folderSettle_.stop();
    lookWhenIdle_ = false;
    loads_.clear();
}

void LiveLogWatcher::watchAccount(int accId, Pass pass) {
    // Drops the earlier watch first, so moving from the folder to a newly present log leaves one
    // path per account.
    unwatchAccount(accId);
    refused_.remove(accId);
    const std::filesystem::path& log = accounts_[accId].FilePath;
    const bool hasLog = platform::FileExists(log);
    // Neither there: the accounts folder's watch notices the folder's return.
    if (!hasLog && !platform::DirectoryExists(log.parent_path())) return;
    const QString path = PathText(hasLog ? log : log.parent_path());
    if ((pass == Pass::Many && limitMet_) || !watcher_->addPath(path)) {
        // Unless it went away meanwhile, the system refused it.
        if (platform::FileExists(log) || platform::DirectoryExists(log.parent_path())) {
            refused_.insert(accId);
            limitMet_ = true;
        }
        return;
    }
    accountOfPath_.insert(path, accId);
    pathOfAccount_.insert(accId, path);
}

void LiveLogWatcher::unwatchAccount(int accId) {
    const auto found = pathOfAccount_.constFind(accId);
    if (found == pathOfAccount_.constEnd()) return;
    const QString path = *found;
    // The system may already have dropped a removed file's watch, so removePath is called only for
    // a path still listed.
    if (watcher_->files().contains(path) || watcher_->directories().contains(path)) watcher_->removePath(path);
    accountOfPath_.remove(path);
    pathOfAccount_.erase(found);
}

void LiveLogWatcher::pathChanged(const QString& path, bool isFile) {
    if (!watcher_) return;
    if (!isFile && path == folderPath_) {
        if (!folderSettle_.isActive()) folderSettle_.start();
        return;
    }
    const int accId = accountOfPath_.value(path, -1);
    if (accId < 0) return;
    // A log that was replaced, removed, or has just appeared in a folder
    // watched for it: its watch is set up afresh.
    const bool stillWatched = isFile ? watcher_->files().contains(path) : false;
    if (!stillWatched) {
        watchAccount(accId);
        reportRefusedWatches();
    }
    // A file event always loads; a folder event loads only once the log exists.
    if (isFile || platform::FileExists(accounts_[accId].FilePath)) loads_.logChanged(accId);
}

void LiveLogWatcher::lookAtFolder() {
    if (!watcher_) return;
    // The folder itself gone: nothing to compare with, nothing changes.
    if (!platform::DirectoryExists(accountsDir_)) return;
    if (loader_.pendingLoads() > 0) {
        lookWhenIdle_ = true;
        return;
    }
    // Adds the folder watch back if it was lost, before comparing the sub-folders.
    if (!watcher_->directories().contains(folderPath_)) watcher_->addPath(folderPath_);

    std::vector<std::filesystem::path> folders;
    ListSubdirectories(accountsDir_, folders);
    const FolderChanges changes = CompareAccountFolders(accounts_, accountsDir_, folders);
    if (changes.Empty()) return;
    const AppliedFolderChanges applied = ApplyFolderChanges(accounts_, accountsDir_, changes, codePage_);
    // Gone accounts lose their watch and their refusal record, so unwatchedAccountCount drops too.
    for (const int accId : applied.gone) {
        unwatchAccount(accId);
        refused_.remove(accId);
    }
    limitMet_ = false;
    for (const auto* returning : {&applied.back, &applied.added}) {
        for (const int accId : *returning) watchAccount(accId, Pass::Many);
    }
    reportRefusedWatches();
    if (!applied.Empty()) emit accountsChanged(applied);
}

void LiveLogWatcher::reportRefusedWatches() {
    // One line per start, since start resets refusalReported_; later refusals only grow refused_.
    if (refused_.isEmpty() || refusalReported_) return;
    refusalReported_ = true;
    std::cerr << "marlox: the system watches no more files for this user; " + std::to_string(refused_.size()) +
                     " account logs are not followed and refresh on a click or the auto-refresh tick\n"
              << std::flush;
}

}  // namespace marlox
