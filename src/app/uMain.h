#pragma once
// The main window: a switchboard. Each handler, named after its control and
// event, hands its work to the core or to one of the collaborators the window
// owns (grid, account list, quick search, tray, status bar, loader).

#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <memory>

#include "TableExportFlow.h"
#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/TDateTime.h"
#include "limits/BlockFileTable.h"
#include "limits/LimitWatch.h"
#include "view/CellColour.h"
#include "view/EventTable.h"

class QButtonGroup;
class QMenu;
class QTimer;

namespace marlox {

namespace Ui {
class TfMain;
}

class AccountQuickSearch;
class AccountsFolderMenu;
class AutoRefreshTimer;
class EventGrid;
class LiveLogWatcher;
class LoaderCoordinator;
struct AppliedFolderChanges;
class LockEventNotes;
class OverviewController;
class ReadStateKeeper;
class PeriodChart;
class StatusPanels;
class TfDonat;
class TfHourLimits;
class TrayController;
class UpdateClient;
struct SettingsControls;

class TfMain : public QMainWindow {
    Q_OBJECT
public:
    // `accounts` is the program-wide account table; it must outlive the window.
    explicit TfMain(AccountTable& accounts, QWidget* parent = nullptr);
    // `updateHost` (scheme, host and port) is asked instead of the update
    // endpoint the program was built with.
    TfMain(AccountTable& accounts, const QString& updateHost, QWidget* parent = nullptr);
    ~TfMain() override;

    // The support dialog "Понравилась программа?" shows; made after the window.
    void setSupportDialog(TfDonat* dialog) { fDonat = dialog; }
    // "Now" for the activity line and the presets.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    const std::filesystem::path& accountsDir() const { return AccountsDir; }
    const std::filesystem::path& appDataDir() const { return AppDataDir; }
    AutoRefreshTimer* timer1() const { return Timer1; }
    QTimer* timer2() const { return Timer2; }
    UpdateClient* updateClient() const { return update_; }
    BlockFileTable& blockFiles() { return BlockFiles; }
    const LockEventNotes& lockNotes() const { return *lockNotes_; }
    LoaderCoordinator* loader() const { return loader_; }
    // Follows the logs and the accounts folder while cbLiveUpdate is ticked;
    // other windows add the accounts they show (setAlsoWatched).
    LiveLogWatcher* liveWatcher() const { return live_; }
    TrayController* tray() const { return tray_; }
    OverviewController* overview() const { return overview_; }
    // The table on screen, as a save writes it out.
    const EventTable& shownTable() const;

    // ---- the handlers
    void FormCreate();
    void FormDestroy();
    void lbAccountsListClick();
    void btnRefreshClick();
    void lbAccountsListCheckBoxClick(int Index);
    void AdvToolButton1Click(int tag);
    void dBeginChange();
    void se2Change();
    void cbAutoRefreshClick();
    void cbLiveUpdateClick();
    void seMinuteChange();
    void Timer1Timer();
    void TrayIcon1DblClick();
    void pmSiteDevelopClick();
    void pmDiscussionClick();
    void pmExitClick();
    void L1Click();
    void N9Click();
    void Timer2Timer();
    void btnSaveClick();
    void StatusBar1Panels2Click();
    void mOverviewClick();
    void mAccountsDirClick();
    void mHourLimitsClick();

    void ShowEvents(int AccID);
    void RefreshAccounts();
    int getAccIdByName(const QString& name) const;
    void RefreshAccIcons();
    void CheckLimit(int AccID);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpControls(const QString& updateHost);
    void setUpMenus();
    void connectHandlers();

    void setPeriodDates(const Period& period);
    Period period() const;
    void loadBegan();
    void loadFinished(int accId, bool isAuto);
    DailyLimits limits() const;
    TDateTime today() const;

    void CheckUpdate();
    void showUpdateNotice(const QString& version, const QString& link);
    void loadSettings();
    void saveSettings();
    SettingsControls settingsControls() const;
    std::filesystem::path settingsFile() const;
    QString captionOf(int AccID) const;
    void showLimitWarning(int AccID, const LimitWarning& warning);
    void chooseNotifiedAccount(int AccID);
    void showAccountsFolder();
    void showFolderChanges(const AppliedFolderChanges& changes);
    void showAccountCount();

    std::unique_ptr<Ui::TfMain> ui;
    AccountTable& accounts_;
    DateFormat dateFormat_;
    Clock clock_;
    std::filesystem::path AccountsDir;
    std::filesystem::path AppDataDir;
    // The folder picked with mAccountsDir (UTF-8); empty: chosen automatically.
    std::string accountsFolderPick_;
    // A new folder waits for the loads under way, which write into the table.
    bool accountsFolderDue_ = false;
    // Set once the settings file was applied; only then may closing write it,
    // so a start-up that failed early never overwrites the user's settings
    // with the controls' first values.
    bool settingsLoaded_ = false;
    QString ownVersion_;
    QString UpdateLink;
    BlockFileTable BlockFiles;
    LimitWatch limitWatch_;
    ExportSuggestion exportSuggestion_;

    EventGrid* grid_ = nullptr;
    StatusPanels* status_ = nullptr;
    TrayController* tray_ = nullptr;
    AccountQuickSearch* search_ = nullptr;
    AutoRefreshTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    UpdateClient* update_ = nullptr;
    std::unique_ptr<LockEventNotes> lockNotes_;
    std::unique_ptr<AccountsFolderMenu> accountsFolder_;
    LoaderCoordinator* loader_ = nullptr;
    OverviewController* overview_ = nullptr;
    ReadStateKeeper* readState_ = nullptr;
    LiveLogWatcher* live_ = nullptr;
    QButtonGroup* presets_ = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    TfDonat* fDonat = nullptr;
    PeriodChart* chart_ = nullptr;
    TfHourLimits* fHourLimits = nullptr;
    bool listHadFocus_ = false;
};

}  // namespace marlox
