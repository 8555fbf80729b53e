#pragma once
// Follows the accounts folder and the accounts' logs while live updates are
// on, through the system's change notification (no polling). A changed log
// goes to the live load scheduler. A change among the folder's sub-folders,
// once it has settled, is applied to the account table (new entries, gone
// marks; see FolderChanges.h) and reported with accountsChanged.
//
// Loader threads read the table, so the table changes only while no load is
// pending; a folder change that comes during loads waits for their end.
//
// An account's log is watched once it exists; until then its folder is, so a
// log that appears is noticed. Where the system refuses more watches (its
// limit per user), those logs are simply not followed: they refresh on a
// click or a tick as before, and one line on stderr says so.
//
// Off, it holds no watch at all. Lives on the UI thread.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <filesystem>

#include "accounts/AccountTable.h"
#include "accounts/FolderChanges.h"
#include "loader/LiveLoadScheduler.h"
#include "loader/LoaderCoordinator.h"
#include "platform/platform.h"

class QFileSystemWatcher;

namespace marlox {

class LiveLogWatcher : public QObject {
    Q_OBJECT
public:
    // From the first change among the sub-folders to the look at them.
    static constexpr int kFolderSettleMs = 500;

    // `accounts`, `loader` and `codePage` must outlive the watcher.
    LiveLogWatcher(AccountTable& accounts, LoaderCoordinator& loader, const platform::CodePage& codePage,
                   QObject* parent = nullptr);
    ~LiveLogWatcher() override;

    // Korvex PRO's accounts folder; takes effect at the next start.
    void setAccountsDir(const std::filesystem::path& accountsDir) { accountsDir_ = accountsDir; }
    // On: watches the folder and every present account's log, and looks at
    // the folder once for what changed meanwhile. Off: drops every watch and
    // every change not loaded yet.
    void setEnabled(bool enabled);
    bool isEnabled() const { return watcher_ != nullptr; }

    // Whose changes load them (see LiveLoadScheduler).
    void setShown(LiveLoadScheduler::AccountFilter shown) { loads_.setShown(std::move(shown)); }
    void setAlsoWatched(LiveLoadScheduler::AccountFilter alsoWatched) { loads_.setAlsoWatched(std::move(alsoWatched)); }
    const LiveLoadScheduler& loads() const { return loads_; }

    // Paths under watch: logs, and folders of accounts without one yet.
    int watchedAccountCount() const { return static_cast<int>(accountOfPath_.size()); }
    // Accounts the system refused a watch for.
    int unwatchedAccountCount() const { return static_cast<int>(refused_.size()); }

Q_SIGNALS:
    // The table changed; the entries' indexes did not.
    void accountsChanged(const marlox::AppliedFolderChanges& changes);

private:
    void start();
    void stop();
    // Its log, or its folder while it has none. Once the system refused a
    // watch, the others of the same pass are not tried (each would fail, and
    // be warned about, alike); a single account is always tried.
    enum class Pass { Single, Many };
    void watchAccount(int accId, Pass pass = Pass::Single);
    void unwatchAccount(int accId);
    void pathChanged(const QString& path, bool isFile);
    void lookAtFolder();
    void reportRefusedWatches();

    AccountTable& accounts_;
    LoaderCoordinator& loader_;
    const platform::CodePage& codePage_;
    LiveLoadScheduler loads_;
    std::filesystem::path accountsDir_;
    QFileSystemWatcher* watcher_ = nullptr;
    QString folderPath_;
    QHash<QString, int> accountOfPath_;
    QHash<int, QString> pathOfAccount_;
    QTimer folderSettle_;
    bool lookWhenIdle_ = false;
    QSet<int> refused_;
    bool limitMet_ = false;  // in the current pass
    bool refusalReported_ = false;
};

}  // namespace marlox

Q_DECLARE_METATYPE(marlox::AppliedFolderChanges)
