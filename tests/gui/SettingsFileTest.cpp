// settings.ini as the window reads it at start-up and writes it at close.
#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

#include "GuiTestSupport.h"
#include "MessageBoxSeam.h"
#include "loader/AutoRefreshTimer.h"
#include "platform/platform.h"
#include "shell/Settings.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

Qt::CheckState TickOf(TfMain& window, const char* caption) {
    const QList<QListWidgetItem*> found =
        Find<QListWidget>(&window, "lbAccounts")->findItems(QString::fromUtf8(caption), Qt::MatchExactly);
    return found.size() == 1 ? found.front()->checkState() : Qt::PartiallyChecked;
}

bool IsFavorite(const Window& window, const char* caption) {
    return window.accounts[window.accounts.getAccIdByName(caption, platform::SystemCodePage())].isFavorite;
}

}  // namespace

class SettingsFileTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { MessageBoxSeam::SetHandler({}); }

    void handWrittenFileIsAppliedCorrectedAndWrittenBack() {
        AppDataFolder appData;
        for (const char* name : {"Ёжик", "ёжик", "bob", "carol"}) appData.AddAccount(name, "");
        // Hex, junk, a word for a boolean, values the controls raise to 1,
        // and favorite2 missing from three.
        appData.WriteSettings(
            "[Limits]\r\nAdd=0x10\r\nDel=none\r\nLike=-5\r\nShowMsg=yes\r\nStop=1\r\n"
            "[View]\r\nNotEmptyDay=0\r\nAutoRefresh=1\r\nAutoRefreshMin=0\r\n"
            "[Favorites]\r\nCount=3\r\nfavorite1=Ёжик\r\nfavorite3=bob\r\nfavorite4=carol\r\n");
        Window window;
        QWidget* w = window.main.get();

        QCOMPARE(Find<QSpinBox>(w, "se1")->value(), 16);
        QCOMPARE(Find<QSpinBox>(w, "se2")->value(), 1000);
        QCOMPARE(Find<QSpinBox>(w, "se3")->value(), 1);
        QVERIFY(!Find<QCheckBox>(w, "cbLimitShowMsg")->isChecked());
        QVERIFY(Find<QCheckBox>(w, "cbLimitStop")->isChecked());
        QVERIFY(!Find<QCheckBox>(w, "cbEmpty")->isChecked());
        QVERIFY(Find<QCheckBox>(w, "cbAutoRefresh")->isChecked());
        QCOMPARE(Find<QSpinBox>(w, "seMinute")->value(), 1);
        QVERIFY(window.main->timer1()->isActive());
        QCOMPARE(window.main->timer1()->interval(), 60000);
        // Exact captions only: the small ёжик and carol (beyond Count) stay clear.
        QCOMPARE(TickOf(*window.main, "Ёжик"), Qt::Checked);
        QCOMPARE(TickOf(*window.main, "bob"), Qt::Checked);
        QCOMPARE(TickOf(*window.main, "ёжик"), Qt::Unchecked);
        QCOMPARE(TickOf(*window.main, "carol"), Qt::Unchecked);
        QVERIFY(IsFavorite(window, "Ёжик"));
        QVERIFY(IsFavorite(window, "bob"));
        QVERIFY(!IsFavorite(window, "carol"));

        QVERIFY(ShowWindow(*window.main));
        window.main->close();
        window.main.reset();

        Settings expected;
        expected.follows = 16;
        expected.unfollows = 1000;
        expected.likes = 1;
        expected.limitShowMsg = false;
        expected.limitStop = true;
        expected.hideEmptyDays = false;
        expected.autoRefresh = true;
        expected.autoRefreshMinutes = 1;
        expected.liveUpdate = true;  // not in the file: the default
        // In list order, as the accounts are listed.
        expected.favorites = {"bob", "Ёжик"};
        const std::string written = appData.ReadSettings();
        QVERIFY2(LoadSettings(appData.SettingsFile()) == expected, written.c_str());
        for (const char* line :
             {"Add=16", "Del=1000", "Like=1", "ShowMsg=0", "Stop=1", "NotEmptyDay=0", "AutoRefresh=1",
              "AutoRefreshMin=1", "favorite1=bob", "favorite2=Ёжик", "Count=2", "favorite4=carol"}) {
            QVERIFY2(written.find(line) != std::string::npos, line);
        }
        // Keys added later stay out of a file that never held them while they
        // keep their defaults: the file reads as before to anything else.
        for (const char* key : {"LiveUpdate=", "HourAdd=", "Chart=", "Folder="})
            QVERIFY2(written.find(key) == std::string::npos, key);
    }

    void firstRunWritesTheDefaults() {
        AppDataFolder appData;
        appData.AddAccount("alice", "");
        { Window window; }
        QVERIFY(LoadSettings(appData.SettingsFile()) == Settings::Defaults());
        QVERIFY(appData.ReadSettings().find("Count=0") != std::string::npos);
    }

    void refusedWriteIsShown() {
        AppDataFolder appData;
        Window window;
        QStringList errors;
        MessageBoxSeam::SetHandler([&](QWidget*, const MessageBoxSeam::Box& box) {
            if (box.kind == MessageBoxSeam::Kind::Error) errors.append(box.text);
        });
        // A folder where the file should be: the system refuses the write.
        std::filesystem::create_directories(appData.SettingsFile());
        window.main.reset();
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.front(),
                 QStringLiteral("Unable to write to ") + QString::fromStdString(appData.SettingsFile().string()));
    }
};

MARLOX_GUI_TEST(SettingsFileTest)

}  // namespace marlox::guitest

#include "SettingsFileTest.moc"
