/*
 * Supplies the window tests with a registry of test factories, a temporary folder set as
 * XDG_CONFIG_HOME for as long as an AppDataFolder lives, and builders of log text in the user's
 * date and time formats. main walks the registry in the order the factories were pushed and runs
 * each class, or only the one named by MARLOX_GUI_TEST_CLASS. The tests create an AppDataFolder
 * before any Window, then write accounts below Korvex/Accounts and settings below
 * Marlox/settings.ini in that folder. Window owns its account table and the TfMain built on it.
 * The free helpers find widgets by object name, click list items and read model cells as text.
 */
#include "GuiTestSupport.h"

#include <QAbstractItemModel>
#include <QListWidget>
#include <QTest>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "accounts/DateText.h"
#include "uMain.h"

namespace marlox::guitest {

// A function-local static is built on its first call, so MARLOX_GUI_TEST registrations made by
// static initialisers in other files find the vector ready, whatever order those files initialise
// in.
std::vector<TestFactory>& RegisteredTests() {
    static std::vector<TestFactory> tests;
    return tests;
}

// Records whether the variable was set at all, not only its value, so the destructor can tell an
// unset variable from one set to empty and put back the right one.
AppDataFolder::AppDataFolder() {
    hadPrevious_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    previous_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
}

// Restores the environment even if the test body failed, since destructors run when QtTest leaves
// the test function.
AppDataFolder::~AppDataFolder() {
    if (hadPrevious_) {
        qputenv("XDG_CONFIG_HOME", previous_);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
}

std::filesystem::path AppDataFolder::Path() const { return std::filesystem::path(dir_.path().toStdString()); }

std::filesystem::path AppDataFolder::AccountsDir() const { return Path() / "Korvex" / "Accounts"; }

// A null log leaves the folder with no Log.txt, while the default empty string writes an empty
// one; create_directories also makes Korvex/Accounts on first use.
void AppDataFolder::AddAccount(const std::string& name, const char* log) {
    const std::filesystem::path folder = AccountsDir() / std::filesystem::u8path(name);
    std::filesystem::create_directories(folder);
    if (log != nullptr) std::ofstream(folder / "Log.txt", std::ios::binary) << log;
}

// Append mode creates Log.txt when it is missing, but the account folder itself is not created
// here, so AddAccount must come first.
void AppDataFolder::AppendToLog(const std::string& name, const std::string& text) {
    std::ofstream(AccountsDir() / std::filesystem::u8path(name) / "Log.txt", std::ios::binary | std::ios::app) << text;
}

std::filesystem::path AppDataFolder::SettingsFile() const { return Path() / "Marlox" / "settings.ini"; }

void AppDataFolder::WriteSettings(const std::string& text) {
    std::filesystem::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile(), std::ios::binary) << text;
}

// A missing file gives an empty string, because the stream starts failed and the two iterators
// compare equal at once.
std::string AppDataFolder::ReadSettings() const {
    std::ifstream file(SettingsFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::string TaskHeader(TDateTime day, int hour, int minute) {
    const DateFormat format = DateFormat::User();
    return "------- Запуск от " + format.FormatHourMinute(day + EncodeTime(hour, minute, 0)) + " " +
           format.FormatDate(day) + "\r\n";
}

// Pads each field to two digits around the user's time separator: 11, 59, 2 with ':' gives
// "[11:59:02] ", then the keyword and CRLF.
std::string ActionLine(int hour, int minute, int second, const char* keyword) {
    const char separator = DateFormat::User().TimeSeparator();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "[%02d%c%02d%c%02d] ", hour, separator, minute, separator, second);
    return std::string(stamp) + keyword + "\r\n";
}

// Actions start at 00:01:00, one second apart, with one counter across all three kinds: the 61st
// action (second 60) lands at 00:02:00. Follows come first, then unfollows, then likes, all under
// one header at 00:01.
std::string DayOfLog(TDateTime day, int follows, int unfollows, int likes) {
    std::string text = TaskHeader(day, 0, 1);
    int second = 0;
    auto add = [&](int count, const char* keyword) {
        for (int i = 0; i < count; ++i, ++second) text += ActionLine(0, 1 + second / 60, second % 60, keyword);
    };
    add(follows, kFollow);
    add(unfollows, kUnfollow);
    add(likes, kLike);
    return text;
}

// Cuts the system clock's moment down to its day number, which is midnight of the current day.
TDateTime Today() { return static_cast<TDateTime>(DayNumber(SystemClock()())); }

QString DateText(TDateTime day) { return QString::fromStdString(DateFormat::User().FormatDate(day)); }

// accounts is declared before main, so the table is built before TfMain receives it, and main is
// destroyed before the table.
Window::Window(const QString& updateHost) : main(std::make_unique<TfMain>(accounts, updateHost)) {}
Window::~Window() = default;

// QVERIFY2 returns from this function on failure, so a caption that is missing or shown twice
// skips the click. The item is scrolled into view first so that its rectangle lies inside the
// viewport when the click lands.
void ClickAccount(TfMain& window, const QString& caption) {
    auto* list = Find<QListWidget>(&window, "lbAccounts");
    const QList<QListWidgetItem*> found = list->findItems(caption, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(caption));
    list->scrollToItem(found.front());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
}

bool ShowWindow(TfMain& window) {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

QString Cell(const QAbstractItemModel* model, int row, int column) {
    return model->data(model->index(row, column)).toString();
}

// Reads every column of one row as strings, in column order.
QStringList Row(const QAbstractItemModel* model, int row) {
    QStringList cells;
    for (int column = 0; column < model->columnCount(); ++column) cells.append(Cell(model, row, column));
    return cells;
}

}  // namespace marlox::guitest
