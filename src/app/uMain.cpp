/*
 * Main window that ties together the account list, the log loader, the event grid and chart, the
 * limit watch, the tray and the overview. The constructor runs setUpControls, setUpMenus,
 * connectHandlers and FormCreate in that order, since each step uses objects the earlier ones
 * built. Choosing an account disables the period box and the list, then starts an interactive
 * load. loadFinished re-enables them, shows the events if that account is still selected and
 * checks limits after automatic loads. Timer1 reloads favourites and Timer2 ticks the lock files
 * every five seconds. Settings are written only once loadSettings has run.
 */
#include "uMain.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <system_error>

#include "AccountListChanges.h"
#include "AccountQuickSearch.h"
#include "AccountsFolderMenu.h"
#include "ActivityLabel.h"
#include "DateBridge.h"
#include "EventGrid.h"
#include "ImageList.h"
#include "LockEventNotes.h"
#include "MakerAddresses.h"
#include "MessageBoxSeam.h"
#include "OverviewController.h"
#include "PeriodChart.h"
#include "PresetButtons.h"
#include "ReadStateKeeper.h"
#include "SettingsControls.h"
#include "StatusPanels.h"
#include "TrayController.h"
#include "ViewMenu.h"
#include "WindowFont.h"
#include "accounts/AccountsFolderChoice.h"
#include "accounts/Discovery.h"
#include "accounts/LogReader.h"
#include "limits/MarkedAccounts.h"
#include "loader/AutoRefreshTimer.h"
#include "loader/LiveLogWatcher.h"
#include "loader/LoaderCoordinator.h"
#include "platform/platform.h"
#include "shell/ReadStateFile.h"
#include "shell/Settings.h"
#include "shell/UpdateCheck.h"
#include "shell/qt/UpdateClient.h"
#include "uDonat.h"
#include "uHourLimits.h"
#include "ui_uMain.h"
#include "view/ChartData.h"
#include "view/CurrentActivity.h"
#include "view/PeriodPresets.h"

namespace marlox {

namespace {

constexpr int kClientWidth = 816;
constexpr int kClientHeight = 442;
constexpr int kLockTickMs = 5000;

// The loader gets the user's date format, the system clock and the system code page once, when it
// is built.
LogReaderOptions ReaderOptions(const DateFormat& format) {
    LogReaderOptions options{};
    options.format = format;
    options.clock = SystemClock();
    options.codePage = &platform::SystemCodePage();
    return options;
}

// Account names are kept in the system code page and are converted to UTF-8 for Qt.
QString Caption(const TAccounts& account) {
    return QString::fromStdString(platform::SystemCodePage().ToUtf8(account.Name));
}

}  // namespace

// An empty host makes setUpControls build the UpdateClient with its own default host.
TfMain::TfMain(AccountTable& accounts, QWidget* parent) : TfMain(accounts, QString(), parent) {}

TfMain::TfMain(AccountTable& accounts, const QString& updateHost, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::TfMain>()),
      accounts_(accounts),
      dateFormat_(DateFormat::User()),
      clock_(SystemClock()),
      // Through the window's clock, so a clock set later reaches the checks.
      limitWatch_(accounts_, BlockFiles, [this] { return clock_(); }) {
    setFont(ClassicWindowFont());
    ui->setupUi(this);
    // setUpMenus needs chart_ from this step, and connectHandlers needs live_, overview_, tray_
    // and accountsFolder_ from both steps; FormCreate comes last so the loaded settings run
    // through connected handlers.
    setUpControls(updateHost);
    setUpMenus();
    connectHandlers();
    FormCreate();
}

TfMain::~TfMain() {
    // Runs first, while readState_ and the controls still exist, so the settings and the read
    // state are written.
    FormDestroy();
    // The loader waits here for reads under way; nothing it still has to
    // deliver reaches this half-destroyed window.
    delete live_;
    // live_ goes before loader_, since it was built on *loader_.
    live_ = nullptr;
    loader_->disconnect(this);
    delete loader_;
    loader_ = nullptr;
}

// ------------------------------------------------------------------ set-up

void TfMain::setUpControls(const QString& updateHost) {
    setWindowIcon(ImageList::ApplicationIcon());

    // The grid gets the daily limits through a callback rather than a copy; se2Change asks it to
    // recolour after a change.
    grid_ = new EventGrid(
        ui->gridMain, ui->gridMainFooter, [this] { return limits(); }, this);
    status_ = new StatusPanels(ui->StatusBar1);
    status_->setText(StatusPanels::kContact, MakerAddresses::ContactEmail() + QStringLiteral("     "));
    search_ = new AccountQuickSearch(ui->lbAccounts, ui->edAccountSearch);
    chart_ = new PeriodChart(ui->layoutGrid, this);
    fHourLimits = new TfHourLimits(this);

    Timer1 = new AutoRefreshTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    // Runs from start-up for the whole session; each 5000 ms tick calls Timer2Timer.
    Timer2->setInterval(kLockTickMs);
    Timer2->start();

    update_ = updateHost.isEmpty() ? new UpdateClient(this) : new UpdateClient(updateHost, this);
    update_->setObjectName(QStringLiteral("UpdateClient"));
    lockNotes_ = std::make_unique<LockEventNotes>(ui->lbAccounts, [this](int id) { return captionOf(id); });

    loader_ = new LoaderCoordinator(accounts_, ReaderOptions(dateFormat_), this);
    // An access failure becomes an error box; the account id is not used.
    loader_->setAccessFailurePresenter(
        [this](int, const QString& message) { MessageBoxSeam::ShowError(this, message); });
    // The period and the limits are passed as callbacks, so the overview always reads the window's
    // current dates and spin boxes.
    overview_ = new OverviewController({&accounts_, loader_, &BlockFiles, ui->lbAccounts, status_, dateFormat_,
                                        [this] { return period(); }, [this] { return limits(); }, this},
                                       this);
    readState_ = new ReadStateKeeper(accounts_, *loader_, this);
    readState_->setObjectName(QStringLiteral("ReadStateKeeper"));
    live_ = new LiveLogWatcher(accounts_, *loader_, platform::SystemCodePage(), this);
    // Live changes count as shown only for the account whose id matches the selected list item.
    live_->setShown([this](int id) { return id == AccountListWidget::accountIdOf(ui->lbAccounts->selectedAccount()); });

    presets_ = new QButtonGroup(this);
    presets_->setExclusive(true);
    const QList<QPushButton*> presetButtons{ui->AdvToolButton1, ui->AdvToolButton2, ui->AdvToolButton3,
                                            ui->AdvToolButton4, ui->AdvToolButton5, ui->AdvToolButton6,
                                            ui->AdvToolButton7};
    // The tag indexes the seven-button list, so kPresetCount must be at most seven.
    for (int tag = 0; tag < kPresetCount; ++tag) {
        QPushButton* button = presetButtons[tag];
        ShowPresetLook(button, tag);
        button->setProperty("Tag", tag);
        presets_->addButton(button, tag);
    }
    // The first preset starts down; FormCreate then sets today as the period with dBegin's signals
    // blocked, so the custom preset does not take over.
    ui->AdvToolButton1->setChecked(true);

    // Both pickers share one display format derived from the user's date format.
    const QString pickerFormat = PickerDisplayFormat(dateFormat_);
    ui->dBegin->setDisplayFormat(pickerFormat);
    ui->dEnd->setDisplayFormat(pickerFormat);
    ui->btnRefresh->setIcon(ImageList::Icon(ImageList::kApply));

    // Client area at 96 dpi; Qt scales it on denser screens.
    resize(kClientWidth, kClientHeight + ui->MainMenu1->sizeHint().height());
    if (const QScreen* screen = this->screen()) {
        // Centres the window on its screen's available area; with no screen, the window keeps Qt's
        // placement.
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TfMain::setUpMenus() {
    auto nameSeparator = [](QAction* separator, const char* name) {
        separator->setObjectName(QString::fromLatin1(name));
    };

    const QList<QAction*> fileItems = ui->mFile->actions();
    const char* fileSeparatorNames[] = {"N8", "N2"};
    int named = 0;
    QAction* N8 = nullptr;
    // Names only the first two separators of the File menu, N8 and N2 in that order, and leaves
    // any further ones unnamed. With no separator at all, N8 stays null.
    for (QAction* item : fileItems) {
        if (!item->isSeparator() || named >= 2) continue;
        if (named == 0) N8 = item;
        nameSeparator(item, fileSeparatorNames[named++]);
    }
    // The accounts-folder item is anchored at separator N8.
    accountsFolder_ = std::make_unique<AccountsFolderMenu>(ui->mFile, N8, this);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu2->addAction(ui->N5);
    nameSeparator(PopupMenu2->addSeparator(), "N6");
    PopupMenu2->addAction(ui->N7);
    PopupMenu2->addSeparator();
    // One toggle action sits in both the grid popup and the View menu, so both show the same
    // checked state.
    PopupMenu2->addAction(chart_->toggleAction());
    ViewMenu(ui->MainMenu1, ui->mHelp)->addAction(chart_->toggleAction());
    auto* hourLimitsItem = new QAction(QStringLiteral("Лимиты в час..."), this);
    hourLimitsItem->setObjectName(QStringLiteral("mHourLimits"));
    // Relies on the N8 name set above.
    InsertAboveSeparator(ui->mFile, "N8", hourLimitsItem);
    connect(hourLimitsItem, &QAction::triggered, this, &TfMain::mHourLimitsClick);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(ui->pmShowApp);
    PopupMenu1->setDefaultAction(ui->pmShowApp);
    nameSeparator(PopupMenu1->addSeparator(), "N1");
    PopupMenu1->addAction(ui->pmSiteDevelop);
    PopupMenu1->addAction(ui->pmDiscussion);
    nameSeparator(PopupMenu1->addSeparator(), "N3");
    PopupMenu1->addAction(ui->pmExit);

    // PopupMenu1 serves as the tray icon's menu.
    tray_ = new TrayController(this, PopupMenu1, this);
    tray_->setObjectName(QStringLiteral("TrayIcon1"));
}

void TfMain::connectHandlers() {
    connect(ui->lbAccounts, &AccountListWidget::accountChosen, this, &TfMain::lbAccountsListClick);
    connect(ui->lbAccounts, &AccountListWidget::checkBoxClicked, this, &TfMain::lbAccountsListCheckBoxClick);
    connect(ui->btnRefresh, &QPushButton::clicked, this, &TfMain::btnRefreshClick);
    connect(ui->N5, &QAction::triggered, this, &TfMain::btnRefreshClick);
    connect(new PresetChoice(presets_), &PresetChoice::chosen, this, &TfMain::AdvToolButton1Click);
    connect(ui->dBegin, &QDateEdit::dateChanged, this, &TfMain::dBeginChange);
    // All three daily-limit boxes share se2Change.
    for (QSpinBox* limit : {ui->se1, ui->se2, ui->se3}) {
        connect(limit, &QSpinBox::valueChanged, this, &TfMain::se2Change);
    }
    // A changed check box runs its handler whether the user or the program
    // changed it; the settings rely on that.
    connect(ui->cbEmpty, &QCheckBox::toggled, this, &TfMain::lbAccountsListClick);
    connect(ui->cbAutoRefresh, &QCheckBox::toggled, this, &TfMain::cbAutoRefreshClick);
    connect(ui->seMinute, &QSpinBox::valueChanged, this, &TfMain::seMinuteChange);
    connect(Timer1, &AutoRefreshTimer::timeout, this, &TfMain::Timer1Timer);
    connect(ui->cbLiveUpdate, &QCheckBox::toggled, this, &TfMain::cbLiveUpdateClick);
    // A folder change updates the list and the account count first, then the overview.
    connect(live_, &LiveLogWatcher::accountsChanged, this, &TfMain::showFolderChanges);
    connect(live_, &LiveLogWatcher::accountsChanged, overview_, &OverviewController::refreshAll);
    // While the overview is open, every account it shows follows its log.
    live_->setAlsoWatched([this](int) { return overview_->isOpen(); });

    connect(tray_, &TrayController::doubleClicked, this, &TfMain::TrayIcon1DblClick);
    connect(tray_, &TrayController::notificationClicked, this, &TfMain::chooseNotifiedAccount);
    connect(ui->pmShowApp, &QAction::triggered, this, &TfMain::TrayIcon1DblClick);
    for (QAction* site : {ui->mSiteDevelop, ui->pmSiteDevelop}) {
        connect(site, &QAction::triggered, this, &TfMain::pmSiteDevelopClick);
    }
    for (QAction* forum : {ui->mDiscussion, ui->pmDiscussion}) {
        connect(forum, &QAction::triggered, this, &TfMain::pmDiscussionClick);
    }
    for (QAction* exitItem : {ui->mExit, ui->pmExit}) {
        connect(exitItem, &QAction::triggered, this, &TfMain::pmExitClick);
    }
    connect(ui->L1, &QAction::triggered, this, &TfMain::L1Click);
    connect(ui->mOverview, &QAction::triggered, this, &TfMain::mOverviewClick);
    connect(overview_, &OverviewController::accountChosen, this, &TfMain::chooseNotifiedAccount);
    // Either date refreshes the overview; only dBegin also switches the preset to custom, through
    // dBeginChange.
    for (QDateEdit* date : {ui->dBegin, ui->dEnd}) {
        connect(date, &QDateEdit::dateChanged, overview_, &OverviewController::refreshAll);
    }
    connect(ui->N9, &QAction::triggered, this, &TfMain::N9Click);
    connect(accountsFolder_->action(), &QAction::triggered, this, &TfMain::mAccountsDirClick);
    // N4 and N7 both export the shown table.
    for (QAction* save : {ui->N4, ui->N7}) connect(save, &QAction::triggered, this, &TfMain::btnSaveClick);
    connect(Timer2, &QTimer::timeout, this, &TfMain::Timer2Timer);
    connect(update_, &UpdateClient::updateAvailable, this, &TfMain::showUpdateNotice);
    connect(status_, &StatusPanels::updatePanelClicked, this, &TfMain::StatusBar1Panels2Click);

    for (QTableView* view : {ui->gridMain, ui->gridMainFooter}) {
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& pos) { PopupMenu2->popup(view->viewport()->mapToGlobal(pos)); });
    }

    connect(loader_, &LoaderCoordinator::loadBegan, this, &TfMain::loadBegan);
    // The read outcome is dropped; only the account id and whether the load was automatic matter
    // here.
    connect(loader_, &LoaderCoordinator::loadFinished, this,
            [this](int accId, bool isAuto, ReadOutcome) { loadFinished(accId, isAuto); });
}

// ------------------------------------------------------------------ start and end

void TfMain::FormCreate() {
    // The version is read from the executable's file version; it goes into the title and into the
    // update check.
    ownVersion_ = QString::fromStdString(
        platform::GetFileVersionString(platform::PathFromUtf8(QCoreApplication::applicationFilePath().toStdString())));
    setWindowTitle(QStringLiteral("Marlox for Korvex PRO v.") + ownVersion_);
    status_->setPanelVisible(StatusPanels::kUpdate, false);
    // Today as the period is no choice of the user: "Сегодня" stays down.
    const TDateTime now = today();
    setPeriodDates({now, now});

    // A failing step is reported; the steps after it are skipped and the
    // window still opens.
    try {
        // The user settings file supplies only the accounts folder here; the other settings come
        // from AppDataDir in loadSettings.
        accountsFolderPick_ = LoadSettings(UserSettingsFile()).accountsFolder;
        AccountsDir = ChooseUserAccountsDir(platform::PathFromUtf8(accountsFolderPick_)).dir;
        // The table is emptied so RefreshAccounts rebuilds it from the chosen folder.
        accounts_.Clear();
        RefreshAccounts();
        CheckUpdate();
        // Appending an empty path element leaves a trailing separator on AppDataDir.
        AppDataDir = platform::GetSpecialFolderPath(platform::CSIDL_APPDATA) / "Marlox" / "";
        std::error_code ignored;
        // The error is dropped, so an already existing folder does not stop start-up.
        std::filesystem::create_directory(AppDataDir, ignored);
        // Before any load: the first reads go on where the last run stopped.
        readState_->restore(AppDataDir / std::string(kReadStateFileName));
        // Sets settingsLoaded_, which saveSettings and cbLiveUpdateClick wait for.
        loadSettings();
        live_->setAccountsDir(AccountsDir);
        // Called directly because any toggled signal during loadSettings came before
        // settingsLoaded_ was set, and so left live updates off.
        cbLiveUpdateClick();
    } catch (const std::exception& error) {
        MessageBoxSeam::ShowError(this, QString::fromUtf8(error.what()));
    }
}

void TfMain::FormDestroy() {
    // Does nothing if loadSettings never ran, so a start-up that failed early does not overwrite
    // the file with defaults.
    saveSettings();
    readState_->write();
}

void TfMain::RefreshAccounts() {
    const DiscoveryResult found = marlox::RefreshAccounts(accounts_, AccountsDir, platform::SystemCodePage());
    // If the folder is not found, the list and the status keep whatever they showed.
    if (!found.folderFound) return;

    QStringList captions;
    captions.reserve(accounts_.AccountCount);
    for (int i = 0; i < accounts_.AccountCount; ++i) captions.append(Caption(accounts_[i]));
    ui->lbAccounts->setAccounts(captions, AccountImage(false));

    showAccountCount();
    QString overCapacity;
    // For example, three folders beyond kMaxAccounts give "…ещё 3 не показаны."; with none, the
    // empty string clears both tooltips.
    if (found.ignoredOverCapacity > 0) {
        overCapacity = QStringLiteral("Папок аккаунтов больше, чем %1: ещё %2 не показаны.")
                           .arg(kMaxAccounts)
                           .arg(found.ignoredOverCapacity);
    }
    status_->setToolTip(StatusPanels::kAccounts, overCapacity);
    ui->lbAccounts->setToolTip(overCapacity);
}

void TfMain::mAccountsDirClick() {
    const std::optional<std::string> pick = accountsFolder_->ask(AccountsDir);
    // No folder picked: nothing changes.
    if (!pick) return;
    accountsFolderPick_ = *pick;
    // The pick is saved at once, before the switch itself happens.
    saveSettings();
    accountsFolderDue_ = true;
    // While loads run, the switch waits; loadFinished performs it once pendingLoads reaches zero.
    if (loader_->pendingLoads() == 0) showAccountsFolder();
}

void TfMain::showAccountsFolder() {
    accountsFolderDue_ = false;
    // The ticks go by caption, so accounts of the same name stay favourites.
    const Settings ticked = CollectSettings(settingsControls());
    AccountsDir = ChooseUserAccountsDir(platform::PathFromUtf8(accountsFolderPick_)).dir;
    // The new accounts take the old ones' numbers: no lock may speak of them.
    BlockFiles.ForgetAccounts(clock_());
    lockNotes_->forgetAll();
    accounts_.Clear();
    // The list is emptied first: if the new folder is missing, RefreshAccounts returns early and
    // the list stays empty with a count of 0.
    ui->lbAccounts->setAccounts({}, AccountImage(false));
    status_->setText(StatusPanels::kAccounts, QStringLiteral("Всего аккаунтов: %1").arg(0));
    RefreshAccounts();
    // The old ticks are applied to the new accounts by caption.
    ApplySettings(ticked, settingsControls());
    live_->setAccountsDir(AccountsDir);
}

void TfMain::showFolderChanges(const AppliedFolderChanges& changes) {
    ShowFolderChanges(*ui->lbAccounts, accounts_, changes, [this](int id) { return captionOf(id); });
    showAccountCount();
}

void TfMain::showAccountCount() {
    status_->setText(StatusPanels::kAccounts,
                     QStringLiteral("Всего аккаунтов: %1").arg(PresentAccountCount(accounts_)));
}

int TfMain::getAccIdByName(const QString& name) const {
    return accounts_.getAccIdByName(name.toStdString(), platform::SystemCodePage());
}

QString TfMain::captionOf(int AccID) const {
    // An id outside the table gives an empty caption.
    if (AccID < 0 || AccID >= accounts_.AccountCount) return {};
    return Caption(accounts_[AccID]);
}

// ------------------------------------------------------------------ settings

SettingsControls TfMain::settingsControls() const {
    // The same set of controls is used both to apply and to collect settings.
    return {ui->se1,         ui->se2,          ui->se3,           ui->cbLimitShowMsg,
            ui->cbLimitStop, ui->cbEmpty,      ui->cbAutoRefresh, ui->seMinute,
            ui->lbAccounts,  ui->cbLiveUpdate, fHourLimits,       chart_->toggleAction()};
}

std::filesystem::path TfMain::settingsFile() const { return AppDataDir / std::string(kSettingsFileName); }

void TfMain::loadSettings() {
    ApplySettings(LoadSettings(settingsFile()), settingsControls());
    // toggled fires only on a change, so this arms the timer even when loading left the box as it
    // was.
    if (ui->cbAutoRefresh->isChecked()) Timer1->arm(ui->seMinute->value(), true);
    settingsLoaded_ = true;
}

void TfMain::saveSettings() {
    // Before loading, the controls hold only their defaults.
    if (!settingsLoaded_) return;
    try {
        Settings settings = CollectSettings(settingsControls());
        settings.accountsFolder = accountsFolderPick_;
        SaveSettings(settings, settingsFile());
    } catch (const std::exception& error) {
        MessageBoxSeam::ShowError(this, QString::fromUtf8(error.what()));
    }
}

// ------------------------------------------------------------------ limit watch

void TfMain::CheckLimit(int AccID) {
    LimitWatchHooks hooks;
    // Read only when the watch asks, so the check boxes as they are at that moment count.
    hooks.options = [this] {
        return LimitCheckOptions{.showMessage = ui->cbLimitShowMsg->isChecked(),
                                 .stopTask = ui->cbLimitStop->isChecked()};
    };
    hooks.showWarning = [this, AccID](const LimitWarning& warning) { showLimitWarning(AccID, warning); };
    hooks.refreshIcons = [this] { RefreshAccIcons(); };
    hooks.lockEvents = [this](const std::vector<BlockEvent>& events) { lockNotes_->show(events); };
    // Both the daily limits from the spin boxes and the accepted hourly limits go into the check.
    limitWatch_.CheckLimit(AccID, limits(), hooks, fHourLimits->limits());
}

void TfMain::showLimitWarning(int AccID, const LimitWarning& warning) {
    const QString caption = QString::fromStdString(warning.caption);
    const QString text = QString::fromStdString(warning.text);
    // The box waits for the user; the tray tells at once.
    tray_->notifyAlert(caption, text, AccID);
    // Owned by no window of ours, so it stands above everything.
    MessageBoxSeam::Show(nullptr, {MessageBoxSeam::Kind::Warning, caption, text, true});
}

void TfMain::chooseNotifiedAccount(int AccID) {
    QListWidgetItem* item = ui->lbAccounts->itemOfAccount(AccID);
    if (!item) return;
    // A quick search that hides the account would leave it out of reach.
    if (item->isHidden()) search_->close();
    ui->lbAccounts->chooseItem(item);
}

void TfMain::RefreshAccIcons() {
    AccountListWidget* list = ui->lbAccounts;
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        const int id = AccountListWidget::accountIdOf(item);
        // Items whose id falls outside the table are skipped.
        if (id < 0 || id >= accounts_.AccountCount) continue;
        AccountListWidget::setItemImage(item, AccountImage(accounts_[id].isError));
    }
    list->viewport()->update();
    // The tray tooltip counts the marked accounts.
    tray_->setToolTip(QString::fromStdString(TrayToolTip(CountMarkedAccounts(accounts_))));
    // The overview is refreshed along with the icons.
    overview_->refreshAll();
}

void TfMain::mHourLimitsClick() {
    // Only OK updates the chart; Cancel leaves everything as it was.
    if (fHourLimits->exec() == QDialog::Accepted) chart_->setLimits(limits(), fHourLimits->limits());
}

void TfMain::N9Click() {
    // The reset returns the lock events it caused; they are shown after the icons are refreshed.
    auto events = limitWatch_.ResetAllErrors();
    RefreshAccIcons();
    lockNotes_->show(events);
}

void TfMain::Timer2Timer() {
    // Ticks the lock files with the current time and shows the events that result as notes.
    lockNotes_->show(BlockFiles.Tick(clock_()));
    overview_->refreshAll();  // the tick may have held or released logs
}

// ------------------------------------------------------------------ export and update

void TfMain::btnSaveClick() { SaveTableToFile(this, grid_->table(), exportSuggestion_); }

void TfMain::CheckUpdate() { update_->CheckUpdate(ownVersion_); }

void TfMain::showUpdateNotice(const QString& version, const QString& link) {
    UpdateLink = link;
    status_->setText(StatusPanels::kUpdate, QString::fromStdString(UpdateNoticeText(version.toStdString())));
    status_->setPanelVisible(StatusPanels::kUpdate, true);
}

void TfMain::StatusBar1Panels2Click() {
    if (IsOpenableLink(UpdateLink.trimmed().toStdString())) QDesktopServices::openUrl(QUrl(UpdateLink.trimmed()));
}

// ------------------------------------------------------------------ loads

void TfMain::lbAccountsListClick() {
    const QListWidgetItem* item = ui->lbAccounts->selectedAccount();
    const int id = AccountListWidget::accountIdOf(item);
    // With no selection the id is out of range and nothing starts.
    if (id < 0 || id >= accounts_.AccountCount) return;
    // Disabling the list takes the focus away; it comes back with the end of
    // the load, so the arrow keys can go on from account to account.
    listHadFocus_ = listHadFocus_ || ui->lbAccounts->hasFocus();
    ui->gPeriod->setEnabled(false);
    ui->lbAccounts->setEnabled(false);
    // The auto timer stays off during the load; loadFinished arms it again.
    Timer1->stop();
    ui->pMainTop->setText(QStringLiteral("События ") + item->text());
    loader_->startInteractive(id);
}

void TfMain::btnRefreshClick() { lbAccountsListClick(); }

void TfMain::loadBegan() { status_->setText(StatusPanels::kLoading, QStringLiteral("Загрузка...")); }

void TfMain::loadFinished(int accId, bool isAuto) {
    status_->setText(StatusPanels::kLoading, overview_->loadingText());
    // Armed again with the current minutes and tick, whether the load was interactive or
    // automatic.
    Timer1->arm(ui->seMinute->value(), ui->cbAutoRefresh->isChecked());
    ui->gPeriod->setEnabled(true);
    ui->lbAccounts->setEnabled(true);
    if (listHadFocus_ && isActiveWindow()) ui->lbAccounts->setFocus(Qt::OtherFocusReason);
    listHadFocus_ = false;
    const QListWidgetItem* item = ui->lbAccounts->selectedAccount();
    // An automatic load of another favourite updates no table; only the limit check below runs for
    // it.
    if (AccountListWidget::accountIdOf(item) == accId) ShowEvents(accId);
    // Limits are checked only after automatic loads.
    if (isAuto) CheckLimit(accId);
    // Carries out a folder switch that mAccountsDirClick put off.
    if (accountsFolderDue_ && loader_->pendingLoads() == 0) showAccountsFolder();
}

void TfMain::Timer1Timer() {
    // Stopped so no second round starts while this one loads.
    Timer1->stop();
    std::vector<int> favourites;
    for (int i = 0; i < accounts_.AccountCount; ++i) {
        // Only favourites whose account is not gone are reloaded.
        if (accounts_[i].isFavorite && !accounts_[i].isGone) favourites.push_back(i);
    }
    if (!favourites.empty()) loader_->startAuto(favourites);
}

void TfMain::lbAccountsListCheckBoxClick(int Index) {
    // Index counts visible rows, so visibleItem skips rows that the quick search hides.
    const QListWidgetItem* item = ui->lbAccounts->visibleItem(Index);
    const int id = AccountListWidget::accountIdOf(item);
    if (id < 0 || id >= accounts_.AccountCount) return;
    accounts_[id].isFavorite = item->checkState() == Qt::Checked;
}

void TfMain::cbAutoRefreshClick() {
    const bool ticked = ui->cbAutoRefresh->isChecked();
    // The minutes field can be edited only while auto-refresh is ticked.
    ui->seMinute->setEnabled(ticked);
    if (ticked) Timer1->arm(ui->seMinute->value(), true);
}

// Only once the settings are in: a start-up that failed early watches nothing.
void TfMain::cbLiveUpdateClick() { live_->setEnabled(settingsLoaded_ && ui->cbLiveUpdate->isChecked()); }

void TfMain::seMinuteChange() {
    const int shown = ShownMinutes(ui->seMinute->value());
    // setValue runs this handler again; the inner call finds the value already shown and stops.
    if (shown != ui->seMinute->value()) ui->seMinute->setValue(shown);
}

// ------------------------------------------------------------------ event table

void TfMain::ShowEvents(int AccID) {
    if (AccID < 0 || AccID >= accounts_.AccountCount) return;
    const TAccounts& account = accounts_[AccID];
    // The table covers the chosen period and keeps empty days only when cbEmpty is ticked.
    grid_->showTable(BuildEventTable(account, {period(), ui->cbEmpty->isChecked()}, dateFormat_));
    // Built from the table just shown, so the grid must be filled before the chart.
    chart_->show(BuildChart({shownTable(), account, period(), today(), limits(), fHourLimits->limits()}, dateFormat_));
    exportSuggestion_.tableShown(Caption(account), period(), dateFormat_);
    // Current activity is judged against the clock's present time.
    ShowActivity(ui->lCurrentActiv, CurrentActivity(account, clock_()));
}

const EventTable& TfMain::shownTable() const { return grid_->table(); }

void TfMain::AdvToolButton1Click(int tag) {
    const std::optional<Period> preset = PresetPeriod(tag, today());
    // A preset with no fixed period only moves the focus to the start date.
    if (!preset) {
        ui->dBegin->setFocus(Qt::OtherFocusReason);
        return;
    }
    setPeriodDates(*preset);
    // Reloads the selected account for the new period.
    btnRefreshClick();
    ui->gridMain->setFocus(Qt::OtherFocusReason);
}

void TfMain::dBeginChange() {
    // The user is at the dates already: marking the range is no choice of a preset.
    const QSignalBlocker blockPresets(presets_);
    ui->AdvToolButton7->setChecked(true);
}

void TfMain::se2Change() {
    for (QSpinBox* limit : {ui->se1, ui->se2, ui->se3}) {
        // setValue re-enters this handler; the inner call adjusts the rest and recolours, then the
        // outer loop finds the values already shown.
        const int shown = ShownLimit(limit->value());
        if (shown != limit->value()) limit->setValue(shown);
    }
    grid_->recolour();
    overview_->recolour();
    chart_->setLimits(limits(), fHourLimits->limits());
}

DailyLimits TfMain::limits() const { return {ui->se1->value(), ui->se2->value(), ui->se3->value()}; }

Period TfMain::period() const { return {FromQDate(ui->dBegin->date()), FromQDate(ui->dEnd->date())}; }

void TfMain::setPeriodDates(const Period& newPeriod) {
    // Not the user's edit: dBeginChange must not see it.
    const QSignalBlocker blockBegin(ui->dBegin);
    // dEnd is not blocked, so its change still reaches the overview through its own connection.
    ui->dBegin->setDate(ToQDate(newPeriod.begin));
    ui->dEnd->setDate(ToQDate(newPeriod.end));
    overview_->refreshAll();
}

// Today is the whole day number of the clock's time, without the time of day.
TDateTime TfMain::today() const { return static_cast<TDateTime>(DayNumber(clock_())); }

// ------------------------------------------------------------------ window, tray, links

void TfMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // The tray is told after Qt has handled the state change.
    if (event->type() == QEvent::WindowStateChange) tray_->windowStateChanged();
}

void TfMain::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    // Closing from the tray menu closes a hidden window, which would not end
    // the program by itself; closing never goes to the tray.
    if (event->isAccepted()) QCoreApplication::quit();
}

void TfMain::TrayIcon1DblClick() { tray_->restoreWindow(); }

void TfMain::pmSiteDevelopClick() { QDesktopServices::openUrl(MakerAddresses::SiteUrl()); }

void TfMain::pmDiscussionClick() { QDesktopServices::openUrl(MakerAddresses::ForumUrl()); }

void TfMain::pmExitClick() { close(); }

void TfMain::mOverviewClick() { overview_->open(); }

void TfMain::L1Click() {
    // Set through setSupportDialog; while it is null, the item does nothing.
    if (fDonat) fDonat->exec();
}

}  // namespace marlox
