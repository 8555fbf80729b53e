#pragma once
// What the window tests share: a throw-away application-data folder with
// Korvex PRO accounts in it, logs written the way Korvex PRO writes them,
// and the window's widgets found by their object names.

#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/TDateTime.h"

class QAbstractItemModel;

namespace marlox {
class TfMain;
}

namespace marlox::guitest {

// Registers a QtTest class with the one test executable.
using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& RegisteredTests();
struct RegisterTest {
    explicit RegisterTest(TestFactory factory) { RegisteredTests().push_back(std::move(factory)); }
};
#define MARLOX_GUI_TEST(Class) \
    static const ::marlox::guitest::RegisterTest registered##Class([] { return std::make_unique<Class>(); });

// $XDG_CONFIG_HOME pointed at a temporary folder for as long as it lives.
class AppDataFolder {
public:
    AppDataFolder();
    ~AppDataFolder();

    std::filesystem::path Path() const;
    std::filesystem::path AccountsDir() const;  // Korvex/Accounts below it
    // An account folder, with `log` as its Log.txt unless `log` is null.
    void AddAccount(const std::string& name, const char* log = "");
    void AddAccount(const std::string& name, const std::string& log) { AddAccount(name, log.c_str()); }
    void AppendToLog(const std::string& name, const std::string& text);
    // Marlox's settings.ini as a user might have left it.
    std::filesystem::path SettingsFile() const;
    void WriteSettings(const std::string& text);
    std::string ReadSettings() const;

private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool hadPrevious_ = false;
};

// Log lines as Korvex PRO writes them, in the user's regional formats.
std::string TaskHeader(TDateTime day, int hour, int minute);
std::string ActionLine(int hour, int minute, int second, const char* keyword);
inline constexpr const char* kFollow = "Подписались";
inline constexpr const char* kUnfollow = "Отписались";
inline constexpr const char* kLike = "Добавлен лайк";

// A day of a log: a task header and the given numbers of each action.
std::string DayOfLog(TDateTime day, int follows, int unfollows, int likes);

TDateTime Today();
QString DateText(TDateTime day);  // as the grid writes a date

// An update endpoint on this machine that nobody serves: the check fails at
// once and no test ever reaches out of the machine.
inline constexpr const char* kNoUpdateHost = "http://127.0.0.1:1";

// The window with its own account table.
struct Window {
    explicit Window(const QString& updateHost = QString::fromLatin1(kNoUpdateHost));
    ~Window();
    AccountTable accounts;
    std::unique_ptr<TfMain> main;
};

template <typename T>
T* Find(QObject* root, const char* name) {
    return root->findChild<T*>(QString::fromLatin1(name));
}

// Clicks the account's caption in the list, as a user would.
void ClickAccount(TfMain& window, const QString& caption);
// Shows the window and waits until it is on screen.
bool ShowWindow(TfMain& window);

QString Cell(const QAbstractItemModel* model, int row, int column);
QStringList Row(const QAbstractItemModel* model, int row);

}  // namespace marlox::guitest
