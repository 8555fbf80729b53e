#pragma once
// The main window: a switchboard. Each handler, named after its control and
// event, hands its work to the core or to one of the collaborators the window
// owns (grid, account list, quick search, tray, status bar, loader).

#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <memory>

#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/TDateTime.h"
#include "view/CellColour.h"
#include "view/EventTable.h"

class QButtonGroup;
class QMenu;

namespace marlox {

namespace Ui {
class TfMain;
}

class AccountQuickSearch;
class AutoRefreshTimer;
class EventGrid;
class LoaderCoordinator;
class StatusPanels;
class TfDonat;
class TrayController;

class TfMain : public QMainWindow {
    Q_OBJECT
public:
    // `accounts` is the program-wide account table; it must outlive the window.
    explicit TfMain(AccountTable& accounts, QWidget* parent = nullptr);
    ~TfMain() override;

    // The support dialog "Понравилась программа?" shows; made after the window.
    void setSupportDialog(TfDonat* dialog) { fDonat = dialog; }
    // "Now" for the activity line and the presets.
    void setClock(Clock clock) { clock_ = std::move(clock); }

    const std::filesystem::path& accountsDir() const { return AccountsDir; }
    const std::filesystem::path& appDataDir() const { return AppDataDir; }
    AutoRefreshTimer* timer1() const { return Timer1; }
    LoaderCoordinator* loader() const { return loader_; }
    TrayController* tray() const { return tray_; }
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
    void seMinuteChange();
    void Timer1Timer();
    void TrayIcon1DblClick();
    void pmSiteDevelopClick();
    void pmDiscussionClick();
    void pmExitClick();
    void L1Click();

    void ShowEvents(int AccID);
    void RefreshAccounts();
    int getAccIdByName(const QString& name) const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpControls();
    void setUpMenus();
    void connectHandlers();

    void setPeriodDates(const Period& period);
    Period period() const;
    void loadBegan();
    void loadFinished(int accId, bool isAuto);
    DailyLimits limits() const;
    TDateTime today() const;

    // Hooks for the settings file, the update check and the limit watch;
    // they arrive with their own features and do nothing until then.
    void CheckUpdate() {}
    void loadSettings() {}
    void saveSettings() {}
    void CheckLimit(int /*AccID*/) {}

    std::unique_ptr<Ui::TfMain> ui;
    AccountTable& accounts_;
    DateFormat dateFormat_;
    Clock clock_;
    std::filesystem::path AccountsDir;
    std::filesystem::path AppDataDir;

    EventGrid* grid_ = nullptr;
    StatusPanels* status_ = nullptr;
    TrayController* tray_ = nullptr;
    AccountQuickSearch* search_ = nullptr;
    AutoRefreshTimer* Timer1 = nullptr;
    LoaderCoordinator* loader_ = nullptr;
    QButtonGroup* presets_ = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    TfDonat* fDonat = nullptr;
    bool listHadFocus_ = false;
};

}  // namespace marlox
