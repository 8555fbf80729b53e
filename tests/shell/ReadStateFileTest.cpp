// The read-state file on disk and its way back into the account table: a file
// that is missing is silence, one that is wrong is a line on stderr and no
// state at all, and a log that changed between runs is read afresh.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "accounts/LogReader.h"
#include "accounts/ReadStateFormat.h"
#include "platform/platform.h"
#include "shell/ReadStateFile.h"
#include "support/CaseName.h"
#include "support/DayRows.h"
#include "support/FileContents.h"
#include "support/TempDir.h"

namespace marlox {

// gtest prints a RestoredState through this overload when a vector comparison fails, instead of
// dumping its bytes.
void PrintTo(const RestoredState& restored, std::ostream* os) {
    *os << "account " << restored.accountId << " from entry " << restored.entry;
}

namespace {

using testing::TempDir;

// Every read in this file uses this one date pattern and time separator, which match the run
// headers in kLog.
const DateFormat kFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});

// Log text of two runs; its full byte size is the size the fixture records in kept.
const std::string kLog =
    "------- Запуск от 09:15 16.06.2016\r\n[09:15:02] Подписались\r\n[09:15:40] Добавлен лайк\r\n"
    "------- Запуск от 10:00 17.06.2016\r\n[10:00:03] Отписались\r\n[10:00:09] Подписались\r\n";
// Appended after kLog in the cases where the log grows or is replaced by a longer one.
const std::string kMore =
    "[11:00:00] Добавлен лайк\r\n------- Запуск от 08:30 18.06.2016\r\n[08:30:10] Подписались\r\n";

// One LogReader pass over the account's FilePath with kFormat; tests check its outcome and
// readAfresh.
ReadResult Read(TAccounts& account) {
    LogReaderOptions options;
    options.format = kFormat;
    return LogReader(options).Read(0, account);
}

// What a read of the log as it is now gives a new account.
LogReadState FreshState(const std::filesystem::path& log) {
    // A new TAccounts carries no restored state, so this read starts from nothing; every other
    // path through a changed log must end in the same state.
    TAccounts account;
    account.FilePath = log;
    EXPECT_EQ(Read(account).outcome, ReadOutcome::Completed);
    return TakeReadState(account, 0);
}

// Counts newline characters, so one diagnostic line ending in '\n' counts as 1 and an empty stream
// as 0.
std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ReadStateFileTest : public ::testing::Test {
protected:
    // One account, alice, whose log the last run read whole.
    ReadStateFileTest() {
        // Only the first account's log is written here; tests that need more accounts add them.
        log = dir.Write("Accounts/alice/Log.txt", kLog);
        table.Append("alice", log);
        // The read goes into a copy, so table[0] itself holds no read state and remains a target
        // for RestoreReadStates.
        TAccounts lastRun = table[0];
        EXPECT_EQ(Read(lastRun).outcome, ReadOutcome::Completed);
        // kept is what a previous run would save for this log; kLog.size() given here comes back
        // as kept.logSize when a restored state is compared.
        kept = TakeReadState(lastRun, kLog.size());
        // The fixture never creates this file; each test decides whether it exists and what it
        // holds.
        file = dir.Path() / std::string(kReadStateFileName);
    }

    TempDir dir;
    std::filesystem::path log;
    std::filesystem::path file;
    AccountTable table;
    LogReadState kept;
    // Collects every diagnostic, so tests can count its lines and search its text.
    std::ostringstream diagnostics;
};

TEST_F(ReadStateFileTest, MissingFileGivesNothingAndSaysNothing) {
    EXPECT_TRUE(LoadReadStateFile(file, diagnostics).empty());
    EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(ReadStateFileTest, UnreadableFileGivesNothingAndOneLine) {
    // A folder at the file's path exists but cannot be read as a file; unlike a missing file, this
    // must give one line.
    std::filesystem::create_directory(file);
    EXPECT_TRUE(LoadReadStateFile(file, diagnostics).empty());
    EXPECT_EQ(Lines(diagnostics.str()), 1u);
    EXPECT_NE(diagnostics.str().find("cannot be read"), std::string::npos) << diagnostics.str();
}

TEST_F(ReadStateFileTest, WrittenFileLoadsBackAndIsReplacedWhole) {
    // A second entry that differs only in logPath shows that the file keeps several entries, in
    // order.
    LogReadState other = kept;
    other.logPath = "/elsewhere/Log.txt";
    ASSERT_TRUE(WriteReadStateFile(
        file, ComposeReadStateFile({EncodeReadStateEntry(kept), EncodeReadStateEntry(other)}), diagnostics));
    EXPECT_EQ(LoadReadStateFile(file, diagnostics), (std::vector<LogReadState>{kept, other}));

    // Writing a one-entry file must replace the two-entry one whole, and the folder listing must
    // show no temporary file left beside it.
    ASSERT_TRUE(WriteReadStateFile(file, ComposeReadStateFile({EncodeReadStateEntry(other)}), diagnostics));
    EXPECT_EQ(LoadReadStateFile(file, diagnostics), std::vector<LogReadState>{other});
    EXPECT_EQ(testing::FolderNames(dir.Path()), (std::vector<std::string>{"Accounts", "readstate.dat"}));
    EXPECT_EQ(diagnostics.str(), "");
}

TEST_F(ReadStateFileTest, RefusedWriteSaysSoInOneLine) {
    const auto nowhere = dir.Path() / "no such folder" / std::string(kReadStateFileName);
    // The parent folder does not exist, so the write returns false, says so in one line naming the
    // path, and creates nothing.
    EXPECT_FALSE(WriteReadStateFile(nowhere, ComposeReadStateFile({}), diagnostics));
    EXPECT_EQ(Lines(diagnostics.str()), 1u);
    EXPECT_NE(diagnostics.str().find(platform::PathToUtf8(nowhere)), std::string::npos) << diagnostics.str();
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

struct BadFileCase {
    const char* name;
    std::function<std::string(const std::string& good)> bytes;
    const char* says;
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class BadFileTest : public ReadStateFileTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFileTest, GivesNoStateOneLineAndAFreshRead) {
    // The good bytes are first shown to load under another name, so a failure below comes from the
    // change alone.
    const std::string good = ComposeReadStateFile({EncodeReadStateEntry(kept)});
    ASSERT_EQ(LoadReadStateFile((dir.Write("good.dat", good)), diagnostics), std::vector<LogReadState>{kept});
    dir.Write(std::string(kReadStateFileName), GetParam().bytes(good));

    const std::vector<LogReadState> loaded = LoadReadStateFile(file, diagnostics);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(Lines(diagnostics.str()), 1u);
    EXPECT_NE(diagnostics.str().find(platform::PathToUtf8(file)), std::string::npos) << diagnostics.str();
    EXPECT_NE(diagnostics.str().find(GetParam().says), std::string::npos) << diagnostics.str();

    // With nothing loaded, nothing is restored; after the log grows, the read must equal a fresh
    // read of the whole log.
    EXPECT_TRUE(RestoreReadStates(table, loaded).empty());
    dir.Append("Accounts/alice/Log.txt", kMore);
    ASSERT_EQ(Read(table[0]).outcome, ReadOutcome::Completed);
    EXPECT_EQ(TakeReadState(table[0], 0), FreshState(log));
}

std::string Flipped(std::string bytes) {
    // Flips one bit of the middle byte, which the loader must report as damage.
    bytes[bytes.size() / 2] ^= 0x10;
    return bytes;
}

// Overwrites byte 8, which the Older and Newer cases expect the loader to read as the format
// number.
std::string OtherVersion(std::string bytes, std::uint32_t version) {
    bytes[8] = static_cast<char>(version);
    return bytes;
}

// CutShort drops the last 7 bytes and Emptied all of them; both must be reported as cut short.
// Foreign holds settings text with no read-state header at all.
INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    ::testing::Values(
        BadFileCase{"Damaged", Flipped, "damaged"},
        BadFileCase{"CutShort", [](const std::string& good) { return good.substr(0, good.size() - 7); }, "cut short"},
        BadFileCase{"Emptied", [](const std::string&) { return std::string(); }, "cut short"},
        BadFileCase{"Foreign", [](const std::string&) { return std::string("[Limits]\r\nAdd=150\r\n"); },
                    "no read-state file"},
        BadFileCase{"Older", [](const std::string& good) { return OtherVersion(good, 0); }, "older format (0)"},
        BadFileCase{"Newer", [](const std::string& good) { return OtherVersion(good, kReadStateFormat + 1); },
                    "newer format"}),
    testing::CaseName<BadFileCase>);

// ------------------------------------------------------------------ logs that changed between runs

struct ChangeCase {
    const char* name;
    std::function<void(const TempDir& dir)> change;
    // Also decides whether HasReadState holds after the restore.
    bool restored;    // the state still fits the log's size
    bool readAfresh;  // the reader sees the log is another one
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class LogChangeTest : public ReadStateFileTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(LogChangeTest, AStateThatNoLongerFitsGivesAFreshRead) {
    // The change comes after kept was taken, so the saved state describes the log as it was.
    GetParam().change(dir);
    const std::vector<RestoredState> restored = RestoreReadStates(table, {kept});
    // When restored, the one expected entry {0, 0} means account 0 took entry 0 of the list passed
    // in.
    const std::vector<RestoredState> expected =
        GetParam().restored ? std::vector<RestoredState>{{0, 0}} : std::vector<RestoredState>{};
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(HasReadState(table[0]), GetParam().restored);

    const ReadResult result = Read(table[0]);
    ASSERT_EQ(result.outcome, ReadOutcome::Completed);
    EXPECT_EQ(result.readAfresh, GetParam().readAfresh);
    // Whether the state was restored, refused, or found stale by the reader, the end state must
    // equal a fresh read of the log as it is now.
    EXPECT_EQ(TakeReadState(table[0], 0), FreshState(log));
}

const std::string kOtherLog =
    "------- Запуск от 07:00 01.05.2016\r\n[07:00:01] Отписались\r\n[07:00:02] Отписались\r\n"
    "------- Запуск от 07:00 02.05.2016\r\n[07:00:01] Подписались\r\n";

// A log of the same size or larger passes the restore and is kept; only the reader then finds out
// it is another log and sets readAfresh. Any log shorter than the saved size is refused at
// restore, so the reader never sees a resume point past its end.
INSTANTIATE_TEST_SUITE_P(
    Changes, LogChangeTest,
    ::testing::Values(
        ChangeCase{"Unchanged", [](const TempDir&) {}, true, false},
        ChangeCase{"Grown", [](const TempDir& d) { d.Append("Accounts/alice/Log.txt", kMore); }, true, false},
        ChangeCase{"ReplacedByALongerLog",
                   [](const TempDir& d) { d.Write("Accounts/alice/Log.txt", kOtherLog + kMore + kMore); }, true, true},
        ChangeCase{"ReplacedByOneOfTheSameSize",
                   [](const TempDir& d) {
                       std::string other = kOtherLog;
                       // Padding with newlines gives the other log exactly kLog's byte count, so
                       // size alone cannot tell the two apart.
                       other.resize(kLog.size(), '\n');
                       d.Write("Accounts/alice/Log.txt", other);
                   },
                   true, true},
        ChangeCase{"CutAfterTheResumePoint",
                   [](const TempDir& d) { d.Write("Accounts/alice/Log.txt", kLog.substr(0, kLog.size() - 10)); }, false,
                   false},
        ChangeCase{"CutBeforeTheResumePoint",
                   [](const TempDir& d) { d.Write("Accounts/alice/Log.txt", kLog.substr(0, 40)); }, false, false},
        ChangeCase{"Emptied", [](const TempDir& d) { d.Write("Accounts/alice/Log.txt", ""); }, false, false}),
    testing::CaseName<ChangeCase>);

// Entries are matched to accounts by logPath alone: an account already read keeps its state, an
// account whose log is missing gets none, and an entry whose path no account has is dropped.
TEST_F(ReadStateFileTest, RestoreGoesByTheLogsPathAndOnlyIntoAccountsNotYetRead) {
    const auto bobLog = dir.Write("Accounts/bob/Log.txt", kLog);
    const auto carolLog = dir.Write("Accounts/carol/Log.txt", kLog);
    table.Append("bob", bobLog);
    table.Append("carol", carolLog);
    // This account's log file is never written.
    table.Append("dave", dir.Path() / "Accounts" / "dave" / "Log.txt");  // no log
    // Reading account 1 first makes it an account that restore must leave alone.
    ASSERT_EQ(Read(table[1]).outcome, ReadOutcome::Completed);
    const LogReadState bobBefore = TakeReadState(table[1], 0);

    LogReadState forBob = kept;
    forBob.logPath = platform::PathToUtf8(bobLog);
    // The changed count would show up in account 1 if this entry were wrongly restored into it.
    forBob.days.front().countAdd = 99;
    LogReadState forDave = kept;
    forDave.logPath = platform::PathToUtf8(table[3].FilePath);
    LogReadState forNobody = kept;
    forNobody.logPath = platform::PathToUtf8(dir.Path() / "Accounts" / "eve" / "Log.txt");

    // Of the four entries only kept, index 2 in the list, is restored, and into account 0.
    EXPECT_EQ(RestoreReadStates(table, {forNobody, forBob, kept, forDave}), (std::vector<RestoredState>{{0, 2}}));
    EXPECT_EQ(TakeReadState(table[0], kept.logSize), kept);
    // A restore leaves LastUpdateLog at 0.
    EXPECT_EQ(table[0].LastUpdateLog, 0);
    EXPECT_EQ(TakeReadState(table[1], 0), bobBefore);
    EXPECT_FALSE(HasReadState(table[2]));
    // The entry for the account with no log file is not restored.
    EXPECT_FALSE(HasReadState(table[3]));
}

}  // namespace
}  // namespace marlox
