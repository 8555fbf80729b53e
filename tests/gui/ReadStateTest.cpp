// Reads remembered across restarts: the window keeps the read state beside
// its settings, and the next start reads only what the logs gained meanwhile.
// A state file that is wrong costs a fresh read, never a count.
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

#include "GuiTestSupport.h"
#include "ReadStateKeeper.h"
#include "accounts/LogReader.h"
#include "accounts/ReadState.h"
#include "accounts/ReadStateFormat.h"
#include "loader/LoaderCoordinator.h"
#include "platform/platform.h"
#include "shell/ReadStateFile.h"
#include "support/CountingReads.h"
#include "support/FileContents.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// The account id for a caption, looked up through the system code page.
int IdOf(const Window& window, const char* caption) {
    return window.accounts.getAccIdByName(caption, platform::SystemCodePage());
}

// Runs the window's reads as it would, counting the bytes they take.
struct CountedReads {
    // The bytes taken by every read, summed by the counting opener.
    std::atomic<std::uint64_t> bytes{0};

    // Replaces the loader's read step: each read keeps the options the window hands it, but opens
    // files through the counting opener and uses the given throttle; false is used where only
    // timing matters.
    void Watch(TfMain& window, bool throttle = true) {
        window.loader()->setReadStep([this, throttle](int id, TAccounts& account, const LogReaderOptions& given) {
            LogReaderOptions options = given;
            options.openFile = testing::CountingOpener(bytes);
            options.throttle = throttle;
            return LogReader(options).Read(id, account);
        });
    }
};

// What a first read of the log as it is now gives.
LogReadState FreshState(const std::filesystem::path& log) {
    // Only the user's date format is set; account id 0 is used both for the read and for taking
    // its state.
    LogReaderOptions options;
    options.format = DateFormat::User();
    TAccounts account;
    account.FilePath = log;
    LogReader(options).Read(0, account);
    return TakeReadState(account, 0);
}

// std::cerr, for as long as it lives.
class CapturedErrors {
public:
    // Swaps std::cerr's buffer for text_ and restores the old one at destruction; text_ is
    // declared before previous_, so it is already built when the initializer hands its buffer
    // over.
    CapturedErrors() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(previous_); }
    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* previous_;
};

// Counts newlines, so a message without a closing newline is not counted.
int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Forty days of work before today.
std::string PastDays() {
    std::string log;
    // Forty days, from forty days ago to yesterday, each with 5, 2 and 3; today has nothing, so
    // today's totals come only from lines appended later.
    for (int daysAgo = 40; daysAgo >= 1; --daysAgo) log += DayOfLog(Today() - daysAgo, 5, 2, 3);
    return log;
}

std::filesystem::path StateFile(const AppDataFolder& appData) {
    return appData.Path() / "Marlox" / std::string(kReadStateFileName);
}

// The one entry of the state file; none when it does not decode.
std::optional<LogReadState> KeptState(const AppDataFolder& appData) {
    const DecodedReadState decoded = DecodeReadStateFile(testing::FileBytes(StateFile(appData)));
    // None on any fault and on any number of entries but one.
    if (decoded.fault != ReadStateFault::None || decoded.entries.size() != 1) return std::nullopt;
    return decoded.entries.front();
}

bool ReadAndWait(Window& window, const char* caption) {
    QSignalSpy finished(window.main->loader(), &LoaderCoordinator::loadFinished);
    ClickAccount(*window.main, QString::fromUtf8(caption));
    // wait times out if loadFinished was already emitted inside the click; count() == 1 then still
    // accepts that read, after the ten seconds.
    return finished.wait(10000) || finished.count() == 1;
}

QStringList Totals(const Window& window) {
    // The footer's first row holds the totals of the period.
    return Row(Find<QTableView>(window.main.get(), "gridMainFooter")->model(), 0);
}

// A first run, in the application-data folder of the moment: it reads alice
// whole and closes.
LogResumePoint FirstRun(std::uint64_t& bytesRead) {
    // first is destroyed on return, closing the window that keeps the state file.
    Window first;
    CountedReads reads;
    reads.Watch(*first.main);
    // An unfinished read gives a default resume point.
    if (!ReadAndWait(first, "alice")) return {};
    bytesRead = reads.bytes;
    return first.accounts[IdOf(first, "alice")].resume;
}

}  // namespace

class ReadStateTest : public QObject {
    Q_OBJECT
private slots:
    void restartReadsOnlyWhatTheLogGainedMeanwhile() {
        AppDataFolder appData;
        const std::string past = PastDays();
        appData.AddAccount("alice", past);
        appData.AddAccount("bob", DayOfLog(Today() - 1, 1, 1, 1));
        const std::filesystem::path log = appData.AccountsDir() / "alice" / "Log.txt";

        std::uint64_t firstBytes = 0;
        const LogResumePoint lastResume = FirstRun(firstBytes);
        // The first run read at least the whole log.
        QVERIFY(firstBytes >= past.size());
        QVERIFY(lastResume.byteOffset > 0);
        QVERIFY(std::filesystem::exists(StateFile(appData)));

        appData.AppendToLog("alice", DayOfLog(Today(), 3, 1, 2));
        const std::uint64_t size = std::filesystem::file_size(log);
        Window second;
        const TAccounts& alice = second.accounts[IdOf(second, "alice")];
        // The second window starts from the resume point the first one kept.
        QVERIFY(alice.resume == lastResume);
        // The rule that spaces reads out starts afresh: the click reads.
        QCOMPARE(alice.LastUpdateLog, 0.0);
        // bob was never read, so nothing was kept for him.
        QVERIFY(!HasReadState(second.accounts[IdOf(second, "bob")]));

        CountedReads reads;
        reads.Watch(*second.main);
        QVERIFY(ReadAndWait(second, "alice"));
        // The resumed read takes at most the kept head plus what was appended; with a 64-byte
        // head, an offset of 4000 and a size of 4030, that is 94 bytes.
        QVERIFY2(reads.bytes <= alice.resume.head.size() + (size - lastResume.byteOffset),
                 qPrintable(QString::number(reads.bytes)));
        // Less than a tenth of the log is read again.
        QVERIFY(reads.bytes * 10 < size);
        // Resuming ends in the same state as a fresh read of the whole log.
        QVERIFY(TakeReadState(alice, 0) == FreshState(log));
        // The period is today, so the totals are those of the appended day alone.
        QCOMPARE(Totals(second), (QStringList{"Итого", "3", "1", "2"}));
    }

    void wrongStateFileChangesNoCountAndIsWrittenAnew() {
        // Each damage maps the kept bytes to what the next start finds: one bit flipped, the back
        // half cut off, or text in another format.
        const std::vector<std::pair<const char*, std::function<std::string(std::string)>>> damages{
            {"flipped byte",
             [](std::string bytes) {
                 bytes[bytes.size() / 2] ^= 0x20;
                 return bytes;
             }},
            {"cut short", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); }},
            {"foreign", [](std::string) { return std::string("[Limits]\r\nAdd=150\r\n"); }},
        };
        // Each damage gets its own data folder and first run.
        for (const auto& [name, damage] : damages) {
            AppDataFolder appData;
            const std::string past = PastDays();
            appData.AddAccount("alice", past);
            const std::filesystem::path log = appData.AccountsDir() / "alice" / "Log.txt";
            std::uint64_t firstBytes = 0;
            FirstRun(firstBytes);
            const std::string kept = testing::FileBytes(StateFile(appData));
            QVERIFY2(KeptState(appData).has_value(), name);
            // The damaged bytes replace the state file before the second start.
            std::ofstream(StateFile(appData), std::ios::binary | std::ios::trunc) << damage(kept);
            appData.AppendToLog("alice", DayOfLog(Today(), 3, 1, 2));

            // errors captures std::cerr over the second window's start, which must report exactly
            // one line.
            CapturedErrors errors;
            auto second = std::make_unique<Window>();
            const TAccounts& alice = second->accounts[IdOf(*second, "alice")];
            // A damaged file leaves alice without a read state.
            QVERIFY2(!HasReadState(alice), name);
            QVERIFY2(Lines(errors.Text()) == 1, qPrintable(QString::fromStdString(errors.Text())));
            CountedReads reads;
            reads.Watch(*second->main);
            QVERIFY2(ReadAndWait(*second, "alice"), name);
            // Without a state the read starts over and takes at least the whole log.
            QVERIFY2(reads.bytes >= std::filesystem::file_size(log), name);
            QVERIFY2(TakeReadState(alice, 0) == FreshState(log), name);
            QCOMPARE(Totals(*second), (QStringList{"Итого", "3", "1", "2"}));

            // The state of the second read, taken before the window closes and writes the file
            // anew.
            const LogReadState last = TakeReadState(alice, std::filesystem::file_size(log));
            second.reset();
            QVERIFY2(KeptState(appData) == last, name);
        }
    }

    void readsAreWrittenAtOnceThenAtMostOncePerSpacing() {
        using namespace std::chrono_literals;
        AppDataFolder appData;
        appData.AddAccount("alice", PastDays());
        Window window;
        auto* keeper = Find<ReadStateKeeper>(window.main.get(), "ReadStateKeeper");
        QVERIFY(keeper != nullptr);
        // Three seconds between writes, short enough for the test to wait out.
        constexpr auto kSpacing = 3s;
        keeper->setWriteSpacing(kSpacing);
        CountedReads reads;
        // Reads run unthrottled, so only the keeper's spacing decides when the file is written.
        reads.Watch(*window.main, false);
        const TAccounts& alice = window.accounts[IdOf(window, "alice")];

        QVERIFY(ReadAndWait(window, "alice"));
        QElapsedTimer sinceFirstWrite;
        sinceFirstWrite.start();
        const LogReadState first = TakeReadState(alice, std::filesystem::file_size(alice.FilePath));
        // The first read is written at once, within five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(KeptState(appData) == first, 5000);

        appData.AppendToLog("alice", DayOfLog(Today(), 3, 1, 2));
        QVERIFY(ReadAndWait(window, "alice"));
        const LogReadState second = TakeReadState(alice, std::filesystem::file_size(alice.FilePath));
        QVERIFY(!(second == first));
        // Within the spacing the file still holds the first read (unless this
        // machine took the whole spacing for the second read).
        if (sinceFirstWrite.elapsed() < std::chrono::milliseconds(kSpacing).count() - 500) {
            QVERIFY(KeptState(appData) == first);
        }
        // Once the spacing has passed, the second read reaches the file.
        QTRY_VERIFY_WITH_TIMEOUT(KeptState(appData) == second, 10000);
    }
};

MARLOX_GUI_TEST(ReadStateTest)

}  // namespace marlox::guitest

#include "ReadStateTest.moc"
