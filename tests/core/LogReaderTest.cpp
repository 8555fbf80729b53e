// The log reader against small logs whose day records are worked out by hand.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "accounts/LogReader.h"
#include "support/DayRows.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::TempDir;
using namespace std::string_literals;

std::vector<std::string> Rows(const TAccounts& account) { return testing::DayRows(account); }

// A zero moment prints as "none". This keeps an unset lastAdd, lastDel or lastLike apart from the
// 1899-12-30 base date that day-zero rows show.
std::string Moment(TDateTime moment) { return moment == 0 ? "none" : FormatIsoDateTime(moment); }

class LogReaderTest : public ::testing::Test {
protected:
    // The access-failure message quotes this name.
    LogReaderTest() { account.Name = "alice"; }

    // Each call builds a new reader from the fixture's current fields, so the next Read picks up
    // any change a test makes to now, readAheadFrom or openFile. The default 256 KiB chunk reads
    // these small logs in one piece; tests pass 16, 7 or 5 to force lines and two-byte characters
    // across chunk edges.
    LogReader Reader(std::size_t chunkSize = 256 * 1024) {
        LogReaderOptions options;
        options.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
        // The reader takes its time from now, so Later alone decides throttling and what
        // LastUpdateLog becomes.
        options.clock = [this] { return now; };
        options.chunkSize = chunkSize;
        options.readAheadFrom = readAheadFrom;
        options.onAccessFailure = [this](const std::string& message) { messages.push_back(message); };
        // Left empty, openFile keeps whatever the options default to; tests set it only to inject
        // an open or read failure.
        if (openFile) options.openFile = openFile;
        return LogReader(options);
    }
    ReadResult Read(std::size_t chunkSize = 256 * 1024) { return Reader(chunkSize).Read(0, account); }
    // Rewrites the whole log at the same path and points the account at it. The account's table is
    // kept, so a following Read resumes against the new bytes unless the test resets the account
    // first.
    void Log(std::string_view bytes) { account.FilePath = dir.Write("alice/Log.txt", bytes); }
    void Append(std::string_view bytes) { dir.Append("alice/Log.txt", bytes); }
    // now counts days, so seconds are scaled by kSecondsPerDay. Tests step by 11 to get past the
    // throttle, which skips a re-read 9 seconds on and reads again at 11.
    void Later(int seconds) { now += seconds / kSecondsPerDay; }

    TempDir dir;
    TAccounts account;
    TDateTime now = EncodeDate(2016, 6, 20) + EncodeTime(12, 0, 0);
    std::vector<std::string> messages;
    std::function<std::unique_ptr<platform::SharedReadFile>(const std::filesystem::path&, std::error_code&)> openFile;
    // Starts at the options' default; 0 makes the reader read ahead from the file's first byte.
    std::uint64_t readAheadFrom = LogReaderOptions{}.readAheadFrom;
};

// Both ways of reading a pass: on the caller's thread, and ahead on another.
const std::uint64_t kReadAheadWays[] = {LogReaderOptions{}.readAheadFrom, 0};

TEST_F(LogReaderTest, WorkedExampleFirstReadThenAppend) {
    Log("------- Запуск от 09:15 16.06.2016\r\n"
        "[09:15:02] Подписались\r\n"
        "[09:15:40] Добавлен лайк\r\n"
        "[23:59:50] Отписались\r\n"
        "[00:00:12] Подписались\r\n");
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    EXPECT_EQ(Rows(account),
              (std::vector<std::string>{"2016-06-16 #0 23:59:50 1/1/1", "2016-06-17 #4 00:00:12 1/0/0"}));
    EXPECT_EQ(Moment(account.lastAdd), "2016-06-17 00:00:12");
    EXPECT_EQ(Moment(account.lastDel), "2016-06-16 23:59:50");
    EXPECT_EQ(Moment(account.lastLike), "2016-06-16 09:15:40");
    // A completed read stamps LastUpdateLog with the clock value it ran at.
    EXPECT_EQ(account.LastUpdateLog, now);

    Append(
        "[00:05:00] Добавлен лайк\r\n"
        "------- Запуск от 10:00 17.06.2016\r\n"
        "[10:00:03] Отписались\r\n"
        "------- Запуск от 08:30 19.06.2016\r\n"
        "[08:30:10] Подписались\r\n");
    Later(11);
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    EXPECT_EQ(Rows(account), (std::vector<std::string>{"2016-06-16 #0 23:59:50 1/1/1", "2016-06-17 #4 10:00:03 1/1/1",
                                                       "2016-06-19 #8 08:30:10 1/0/0"}));
    // DateCount is the index of the last day, not the number of days: three rows give 2.
    EXPECT_EQ(account.DateCount, 2);
    EXPECT_EQ(Moment(account.lastAdd), "2016-06-19 08:30:10");
    EXPECT_EQ(Moment(account.lastDel), "2016-06-17 10:00:03");
    EXPECT_EQ(Moment(account.lastLike), "2016-06-17 00:05:00");
}

// rows holds the expected day strings, worked out by hand from log.
struct FreshCase {
    const char* name;
    std::string log;
    std::vector<std::string> rows;
};

class FreshReadTest : public LogReaderTest, public ::testing::WithParamInterface<FreshCase> {};

// Every case must come out the same whatever the chunk boundaries, read
// ahead or not.
TEST_P(FreshReadTest, GivesTheDaysWorkedOutByHand) {
    // Each case runs ten times: two ways of reading times five chunk sizes. Odd sizes such as 5
    // and 17 split CRLF pairs and two-byte letters at different points.
    for (const std::uint64_t aheadFrom : kReadAheadWays) {
        readAheadFrom = aheadFrom;
        for (std::size_t chunk :
             {std::size_t{1} << 20, std::size_t{16}, std::size_t{17}, std::size_t{5}, std::size_t{64}}) {
            SCOPED_TRACE("chunk " + std::to_string(chunk) + (aheadFrom == 0 ? " read ahead" : ""));
            // Resetting the account makes every pass a first read; otherwise the reader would
            // resume from the previous pass's table.
            account = TAccounts{};
            Log(GetParam().log);
            ASSERT_EQ(Read(chunk).outcome, ReadOutcome::Completed);
            EXPECT_EQ(Rows(account), GetParam().rows);
        }
    }
}

// A header for 16 June 2016; cases build on it and expect the 16th at #0.
const std::string kHeader16 = "------- Запуск от 09:15 16.06.2016";

INSTANTIATE_TEST_SUITE_P(
    Logs, FreshReadTest,
    ::testing::Values(
        FreshCase{"LineEndsOfEveryKind",
                  kHeader16 + "\r\n[09:15:02] Подписались\r[09:15:40] Добавлен лайк\n\r\n[10:00:00] Отписались\r\n"
                              "[09:00:00] Подписались",
                  {"2016-06-16 #0 10:00:00 1/1/1", "2016-06-17 #5 09:00:00 1/0/0"}},
        FreshCase{"ZeroBytesVanishEverywhere",
                  kHeader16 + "\r\0\n[09:15:02] Под\0писались\n\0\n[08:00:00]\0 x\r\0\0"s,
                  {"2016-06-16 #0 09:15:02 1/0/0", "2016-06-17 #3 08:00:00 0/0/0"}},
        FreshCase{"ByteOrderMarkAtTheStartIsDropped",
                  "\xEF\xBB\xBF" + kHeader16 + "\n[09:15:02] Подписались",
                  {"2016-06-16 #0 09:15:02 1/0/0"}},
        FreshCase{"InvalidUtf8CountsOneReplacementPerMaximalSubpart",
                  "------- Запуск от \xC0\xAF"
                  "abc 16.06.2016\n[10:00:00] Подписались\n"
                  "------- Запуск от \xE2\x82"
                  "abcd 17.06.2016\n"
                  "------- Запуск от \xED\xA0\x80"
                  "ab 18.06.2016\n",
                  {"2016-06-16 #0 10:00:00 1/0/0", "2016-06-17 #2 00:00:00 0/0/0", "2016-06-18 #3 00:00:00 0/0/0"}},
        FreshCase{"BlanksAroundTheLineAreTrimmed",
                  " \t " + kHeader16 + "  \n   [09:15:02] Отписались \t\n[ 9:20:00] Добавлен лайк",
                  {"2016-06-16 #0 09:20:00 0/1/1"}},
        FreshCase{"OtherEncodingMatchesNothing",
                  kHeader16 + "\n[09:15:02] \xCF\xEE\xE4\xEF\xE8\xF1\xE0\xEB\xE8\xF1\xFC\n",
                  {"2016-06-16 #0 09:15:02 0/0/0"}},
        FreshCase{"CutTimeReadsAsTheFullHour",
                  kHeader16 + "\n[10:00:00] Подписались\n[09",
                  {"2016-06-16 #0 10:00:00 1/0/0", "2016-06-17 #2 09:00:00 0/0/0"}},
        FreshCase{"BothWordsInOneLineCountTwice",
                  kHeader16 + "\n[09:15:02] Подписались и Добавлен лайк",
                  {"2016-06-16 #0 09:15:02 1/0/1"}},
        FreshCase{"SameDateHeaderKeepsTimeEarlierDateOpensRecord",
                  kHeader16 + "\n[11:00:00] Подписались\n" + kHeader16 +
                      "\n[11:00:00] Подписались\n------- Запуск от 09:00 10.06.2016\n[08:00:00] Отписались",
                  {"2016-06-16 #0 11:00:00 2/0/0", "2016-06-10 #4 08:00:00 0/1/0"}},
        FreshCase{"EqualTimeOpensNoDayOneSecondEarlierDoes",
                  kHeader16 + "\n[10:00:00] Подписались\n[10:00:00] Подписались\n[09:59:59] Подписались",
                  {"2016-06-16 #0 10:00:00 2/0/0", "2016-06-17 #3 09:59:59 1/0/0"}},
        FreshCase{"LinesBeforeTheFirstHeaderCountIntoDayZero",
                  "[10:00:00] Подписались\n[09:00:00] Отписались\n" + kHeader16 + "\n",
                  {"1899-12-30 #0 10:00:00 1/0/0", "1899-12-31 #1 09:00:00 0/1/0", "2016-06-16 #2 00:00:00 0/0/0"}},
        FreshCase{"ActionWithoutBracketAfterHeaderCountsAtMidnight",
                  kHeader16 + "\nДобавлен лайк\n",
                  {"2016-06-16 #0 00:00:00 0/0/1"}},
        FreshCase{"HundredKilobyteLine",
                  kHeader16 + "\n[09:15:02] " + std::string(100 * 1024, 'x') + " Подписались " +
                      std::string(1000, ' ') + "\n[09:15:03] Отписались",
                  {"2016-06-16 #0 09:15:03 1/1/0"}},
        FreshCase{"TwoDigitYearInHeaderText",
                  "------- Запуск от 09:15 16.06.16\n[09:15:02] Подписались",
                  {"2016-06-16 #0 09:15:02 1/0/0"}},
        FreshCase{"EmptyFile", "", {"1899-12-30 #0 00:00:00 0/0/0"}},
        // The edges of the usual line "[hh:mm:ss] word": a word right after
        // the time and again later in the line counts once, another later
        // word counts too.
        FreshCase{"WordAfterTheTimeAndAgainLater",
                  kHeader16 + "\r\n[09:15:02] Подписались, Подписались\r\n[09:15:03] Отписались и Добавлен лайк\r\n",
                  {"2016-06-16 #0 09:15:03 1/1/1"}},
        FreshCase{"WordAfterTheTimeWithAZeroByteLater",
                  kHeader16 + "\r\n[09:15:02] Подписались на @b\0ob\r\n[09:15:03] Отписались от @b\0\r\n"s,
                  {"2016-06-16 #0 09:15:03 1/1/0"}},
        // A lone CR ends a line wherever it stands, even where the word's
        // second byte would.
        FreshCase{"WordAfterTheTimeWithALoneCarriageReturnLater",
                  kHeader16 + "\r\n[10:00:00] Подписались\r[09:00:00] x\r\n[09:00:01] x\rОтписались\r\n",
                  {"2016-06-16 #0 10:00:00 1/0/0", "2016-06-17 #2 09:00:01 0/1/0"}},
        // An unfinished last line whose header date or time does not parse
        // is passed over whole.
        FreshCase{"HeaderMarkerInABracketedLineThatEndsTheLog",
                  kHeader16 + "\r\n[09:15:02] Подписались\r\n[09:15:03] ------- Запуск от 09:15 17.06.2016",
                  {"2016-06-16 #0 09:15:02 1/0/0"}},
        // Equal to the time before opens no day, one second before does, on
        // lines the usual path reads and on lines it leaves to the general
        // one (a zero byte, an unusual time form).
        FreshCase{"EqualAndOneSecondEarlierTimesOnBothPaths",
                  kHeader16 + "\n[10:00:00] x\0\n[10:00:00] Отписались\n[ 9:59:59] Подписались\n[09:59:59] "
                              "Подписались\n[09:59:58]\0 Добавлен лайк\n"s,
                  {"2016-06-16 #0 10:00:00 0/1/0", "2016-06-17 #3 09:59:59 2/0/0", "2016-06-18 #5 09:59:58 0/0/1"}},
        FreshCase{"TimesOverTheirFieldsInTheUnfinishedLastLine",
                  kHeader16 + "\n[09:15:02] Подписались\n[09:60:00] Подписались",
                  {"2016-06-16 #0 09:15:02 1/0/0"}}),
    [](const ::testing::TestParamInfo<FreshCase>& p) { return std::string(p.param.name); });

// badLine is zero-based; MarkerNotAtTheStart expects 0, the header line itself.
struct BadCase {
    const char* name;
    std::string log;
    std::int64_t badLine;
};

class BadLineTest : public LogReaderTest, public ::testing::WithParamInterface<BadCase> {};

// Read ahead, the stop leaves a reading thread behind, which ends with the
// read.
TEST_P(BadLineTest, StopsAtTheLineAndLeavesTheAccountAsItWas) {
    // Each bad log is read both in place and ahead, from an empty account each time.
    for (const std::uint64_t aheadFrom : kReadAheadWays) {
        SCOPED_TRACE(aheadFrom == 0 ? "read ahead" : "in place");
        readAheadFrom = aheadFrom;
        account = TAccounts{};
        Log(GetParam().log);
        const TAccounts before = account;
        // 16-byte chunks make the reader reach the bad line only after several reads.
        const ReadResult result = Read(16);
        EXPECT_EQ(result.outcome, ReadOutcome::BadDateOrTime);
        EXPECT_EQ(result.badLine, GetParam().badLine);
        EXPECT_EQ(Rows(account), Rows(before));
        // A failed first read leaves LastUpdateLog and lastAdd at zero, even when a valid add line
        // comes before the bad one.
        EXPECT_EQ(account.LastUpdateLog, 0);
        EXPECT_EQ(account.lastAdd, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, BadLineTest,
    ::testing::Values(BadCase{"OneDigitHour", kHeader16 + "\n[09:00:00] Подписались\n[9:05:03] Подписались\n", 2},
                      BadCase{"MarkerNotAtTheStart", "xx" + kHeader16 + "\n", 0},
                      BadCase{"NoSuchDay", "------- Запуск от 09:15 31.02.2016\r\n", 0},
                      BadCase{"HourPastTheDay", kHeader16 + "\n[24:00:00] x\n[10:00:00] Подписались", 1},
                      BadCase{"TrailingSeparator", kHeader16 + "\n[09:]\r", 1},
                      BadCase{"OtherDateSeparator", "------- Запуск от 09:15 16/06/2016\n", 0},
                      BadCase{"MinutesPastTheHour", kHeader16 + "\n[09:15:02] x\n[09:60:00] Подписались\n", 2},
                      BadCase{"SecondsPastTheMinute", kHeader16 + "\n[09:15:02] x\n[09:15:60] Подписались\n", 2},
                      BadCase{"HeaderMarkerInABracketedLine",
                              kHeader16 + "\n[09:15:02] Подписались\n[09:15:03] ------- Запуск от 09:15 17.06.2016\n",
                              2}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

// The appended header and add for the 17th are valid, but the complete "[9:16]" line after them is
// bad. None of the new lines reach the account, and the resume record keeps its earlier value.
TEST_F(LogReaderTest, FailedReadOfAKnownAccountKeepsEverythingIncludingTheResumeRecord) {
    Log(kHeader16 + "\n[09:15:02] Подписались\n[09:15:03] Подписались\n");
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    const TAccounts before = account;
    Append("------- Запуск от 09:15 17.06.2016\n[09:15:02] Подписались\n[9:16] Отписались\n");
    Later(11);
    EXPECT_EQ(Read().outcome, ReadOutcome::BadDateOrTime);
    EXPECT_EQ(Rows(account), Rows(before));
    EXPECT_EQ(account.LastUpdateLog, before.LastUpdateLog);
    EXPECT_EQ(account.lastAdd, before.lastAdd);
    EXPECT_EQ(account.resume, before.resume);
}

// A log that cannot be opened: the user is told, and today's counts stay.
TEST_F(LogReaderTest, AccessFailureShowsTheMessageAndChangesNothing) {
    Log(kHeader16 + "\n[09:15:02] Подписались\n");
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    const TAccounts before = account;
    Later(11);
    // Every open now fails with permission_denied before the file on disk is touched.
    openFile = [](const std::filesystem::path&, std::error_code& error) -> std::unique_ptr<platform::SharedReadFile> {
        error = std::make_error_code(std::errc::permission_denied);
        return nullptr;
    };
    EXPECT_EQ(Read().outcome, ReadOutcome::AccessFailed);
    // Exactly one message, quoting the account name set in the fixture constructor.
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Не удалось получить доступ к логу аккаунта \"alice\". Действие отменено."}));
    EXPECT_EQ(Rows(account), Rows(before));
    EXPECT_EQ(account.LastUpdateLog, before.LastUpdateLog);
}

// Stands in for an opened log. It claims the given size and returns newlines for any read starting
// below offset 64. From offset 64 on it throws io_error, whatever the log on disk holds.
class FailingFile : public platform::SharedReadFile {
public:
    explicit FailingFile(std::uint64_t size) : size_(size) {}
    std::uint64_t Size() const override { return size_; }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        if (offset >= 64) throw std::system_error(std::make_error_code(std::errc::io_error));
        std::memset(buffer, '\n', length);
        return length;
    }

private:
    std::uint64_t size_;
};

TEST_F(LogReaderTest, ReadErrorHalfWayIsAnAccessFailure) {
    Log(kHeader16 + "\n");
    openFile = [](const std::filesystem::path&, std::error_code&) -> std::unique_ptr<platform::SharedReadFile> {
        // The claimed 1 MiB keeps the reader asking for bytes past the first 64.
        return std::make_unique<FailingFile>(1 << 20);
    };
    // With 16-byte chunks the reader gets through empty lines until a read at offset 64 throws.
    // The thrown error surfaces as AccessFailed with one message rather than escaping, and
    // LastUpdateLog stays 0.
    EXPECT_EQ(Read(16).outcome, ReadOutcome::AccessFailed);
    EXPECT_EQ(messages.size(), 1u);
    EXPECT_EQ(account.LastUpdateLog, 0);
}

TEST_F(LogReaderTest, SkipsSilently) {
    // The folder is never created, so nothing exists at the path.
    account.FilePath = dir.Path() / "nobody" / "Log.txt";
    EXPECT_EQ(Read().outcome, ReadOutcome::SkippedNoFile);
    // This reader has default options and no failure callback, so only its outcome is checked
    // here.
    EXPECT_EQ(LogReader(LogReaderOptions{}).Read(-1, account).outcome, ReadOutcome::SkippedNegativeId);
    // Only the fixture reader reports into messages, so this checks that a missing file is skipped
    // without a message.
    EXPECT_TRUE(messages.empty());
}

TEST_F(LogReaderTest, ThrottleSkipsWithinTenSeconds) {
    Log(kHeader16 + "\n[09:15:02] Подписались\n");
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    Append("[09:15:03] Подписались\n");
    // 9 seconds after a completed read the read is skipped, and the appended add is not yet
    // counted.
    Later(9);
    EXPECT_EQ(Read().outcome, ReadOutcome::SkippedThrottled);
    EXPECT_EQ(account.Day(0).countAdd, 1);
    // At 11 seconds the appended line is read. It joins the same day because 09:15:03 is not
    // earlier than 09:15:02.
    Later(2);
    EXPECT_EQ(Read().outcome, ReadOutcome::Completed);
    EXPECT_EQ(account.Day(0).countAdd, 2);
}

// Appends at every line boundary, read after each: the same days as one
// fresh read of the whole log, and re-reads cost only what was appended.
TEST_F(LogReaderTest, IncrementalReadsEqualOneFreshRead) {
    std::vector<std::string> lines;
    // Each day has a CRLF header, seven lines from 10:00 to 16:00 cycling the four words by (day +
    // i) % 4 (the fourth counts nothing), then an LF-ended 00:00:0d line. That last line is
    // earlier than 16:00 and opens the next date. The following header carries that same date and
    // opens nothing, so there are six days, the 10th to the 15th, and DateCount is 5.
    for (int day = 0; day < 5; ++day) {
        lines.push_back("------- Запуск от 09:15 " + std::to_string(10 + day) + ".06.2016\r\n");
        for (int i = 0; i < 7; ++i) {
            const char* words[] = {"Подписались", "Отписались", "Добавлен лайк", "Пауза"};
            lines.push_back("[1" + std::to_string(i) + ":00:00] " + words[(day + i) % 4] + "\r\n");
        }
        lines.push_back("[00:00:0" + std::to_string(day) + "] Подписались\n");
    }
    std::string whole;
    // Starts from an empty log, so the first read sees no lines at all.
    Log("");
    for (const auto& line : lines) {
        Append(line);
        whole += line;
        Later(11);
        // The 7-byte chunks split most lines, and the log is read after every append.
        ASSERT_EQ(Read(7).outcome, ReadOutcome::Completed);
    }
    TAccounts fresh;
    fresh.FilePath = dir.Write("fresh/Log.txt", whole);
    ASSERT_EQ(Reader().Read(0, fresh).outcome, ReadOutcome::Completed);
    EXPECT_EQ(Rows(account), Rows(fresh));
    EXPECT_EQ(account.lastAdd, fresh.lastAdd);
    EXPECT_EQ(account.lastDel, fresh.lastDel);
    EXPECT_EQ(account.lastLike, fresh.lastLike);
    EXPECT_EQ(account.DateCount, 5);
    // A completed resume leaves a byte offset past the file's start.
    EXPECT_GT(account.resume.byteOffset, 0u);
}

// A line still being written when the log is read is counted once, complete.
TEST_F(LogReaderTest, CutLineIsCountedOnceWhenComplete) {
    // The line is 45 bytes: 11 for the time and blank, 22 for the eleven two-byte letters of the
    // word, 10 for " на @bob" and 2 for CRLF. Cuts at 12, 17, … 42 stop at several points, and
    // some of them fall inside a two-byte letter.
    const std::string line = "[09:15:03] Подписались на @bob\r\n";
    Log(kHeader16 + "\r\n[09:15:02] Отписались\r\n");
    for (std::size_t cut = 12; cut < line.size(); cut += 5) {
        // A new account each cut, so the first read of each pass sees only the cut line.
        account = TAccounts{};
        Log(kHeader16 + "\r\n[09:15:02] Отписались\r\n" + line.substr(0, cut));
        ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
        Append(line.substr(cut));
        Later(11);
        ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
        // The appended add is counted once, next to the earlier del, on the 16th.
        EXPECT_EQ(Rows(account), (std::vector<std::string>{"2016-06-16 #0 09:15:03 1/1/0"})) << "cut at " << cut;
    }
}

// A time cut after its hour reads as that hour and may open a day; once the
// line is complete the made-up day must go, or today's counts would sit under
// tomorrow's date and escape the limit check.
TEST_F(LogReaderTest, DayOpenedByAnUnfinishedLineIsReexamined) {
    // "[1" reads as 01:00:00, which is earlier than 15:00:00 and opens a made-up 18th at #4.
    Log(kHeader16 + "\r\n[15:00:00] Подписались\r\n------- Запуск от 09:15 17.06.2016\r\n[15:00:00] Подписались\r\n[1");
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    EXPECT_EQ(Rows(account), (std::vector<std::string>{"2016-06-16 #0 15:00:00 1/0/0", "2016-06-17 #2 15:00:00 1/0/0",
                                                       "2016-06-18 #4 01:00:00 0/0/0"}));
    // Completed, the time is 15:30:02. That is not earlier than 15:00:00, so the line joins the
    // 17th with a second add and the 18th goes.
    Append("5:30:02] Подписались\r\n");
    Later(11);
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    EXPECT_EQ(Rows(account),
              (std::vector<std::string>{"2016-06-16 #0 15:00:00 1/0/0", "2016-06-17 #2 15:30:02 2/0/0"}));
    EXPECT_EQ(Moment(account.lastAdd), "2016-06-17 15:30:02");

    // The same at day 0, and for a header whose date is cut short.
    account = TAccounts{};
    // The header cut in its date still opens a second day (DateCount 1). Once "16" arrives, the
    // header names the 16th again, so no day opens and the 15:10:00 del joins the 16th.
    Log(kHeader16 + "\n[15:00:00] Подписались\n------- Запуск от 09:15 16.06.20");
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    EXPECT_EQ(account.DateCount, 1);
    Append("16\n[15:10:00] Отписались\n");
    Later(11);
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    EXPECT_EQ(Rows(account), (std::vector<std::string>{"2016-06-16 #0 15:10:00 1/1/0"}));
}

// The last line may be read while Korvex PRO is still writing it: whatever
// the cut ("[", "[09:", a header cut in its date), the read completes, and
// once the line is whole the account holds what a fresh read gives.
TEST_F(LogReaderTest, UnfinishedLastLineNeverStopsTheRead) {
    // A valid day precedes each cut line, so a bad whole line has something to leave untouched.
    const std::string before = kHeader16 + "\r\n[09:00:00] Подписались\r\n";
    for (const std::string& line : {"[09:05:03] Отписались от @bob\r\n"s, "------- Запуск от 09:15 17.06.2016\r\n"s,
                                    "[9:05:03] Подписались\r\n"s}) {
        // Up to the CR: a CR alone already ends a line.
        for (std::size_t cut = 1; cut + 1 < line.size(); ++cut) {
            account = TAccounts{};
            Log(before + line.substr(0, cut));
            ASSERT_EQ(Read().outcome, ReadOutcome::Completed) << line.substr(0, cut);
            // A like line follows the completed line, so counting after it is checked too.
            Append(line.substr(cut) + "[10:00:00] Добавлен лайк\r\n");
            Later(11);
            const ReadOutcome whole = Read().outcome;
            TAccounts fresh;
            fresh.FilePath = dir.Write("fresh/Log.txt", before + line + "[10:00:00] Добавлен лайк\r\n");
            // A fresh read of the full text is the reference for both outcome and rows. The
            // "[9:05:03]" line, once whole, is bad in both reads.
            const ReadOutcome freshOutcome = Reader().Read(0, fresh).outcome;
            // A line that is bad when whole stops both reads alike.
            EXPECT_EQ(whole, freshOutcome) << line.substr(0, cut);
            if (freshOutcome == ReadOutcome::Completed) {
                EXPECT_EQ(Rows(account), Rows(fresh)) << line.substr(0, cut);
                EXPECT_EQ(account.lastDel, fresh.lastDel);
            }
        }
    }
}

// The first log's two days are read; the rewrite below is shorter.
TEST_F(LogReaderTest, TruncatedLogIsReadAfresh) {
    Log(kHeader16 + "\n[10:00:00] Подписались\n------- Запуск от 09:15 17.06.2016\n[10:00:00] Подписались\n");
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    ASSERT_EQ(account.DateCount, 1);
    // The new log is two lines long, shorter than the four already read.
    Log("------- Запуск от 09:15 18.06.2016\n[11:00:00] Отписались\n");
    Later(11);
    const ReadResult result = Read();
    EXPECT_EQ(result.outcome, ReadOutcome::Completed);
    EXPECT_TRUE(result.readAfresh);
    EXPECT_EQ(Rows(account), (std::vector<std::string>{"2016-06-18 #0 11:00:00 0/1/0"}));
    // lastAdd resets because the new log holds no add line; nothing from the old log carries over.
    EXPECT_EQ(account.lastAdd, 0);
}

TEST_F(LogReaderTest, ReplacedLogOfTheSameLengthIsReadAfresh) {
    Log(kHeader16 + "\n[10:00:00] Подписались\n------- Запуск от 09:15 17.06.2016\n[10:00:00] Подписались\n");
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    // The rewrite changes the first day's date and word.
    Log("------- Запуск от 09:15 15.06.2016\n[10:00:00] Отписались\n------- Запуск от 09:15 17.06.2016\n[10:00:00] "
        "Подписались\n");
    Later(11);
    EXPECT_TRUE(Read().readAfresh);
    // Only the new log's days remain: the 15th is new, the 17th is counted from scratch, and the
    // 16th is gone.
    EXPECT_EQ(Rows(account),
              (std::vector<std::string>{"2016-06-15 #0 10:00:00 0/1/0", "2016-06-17 #2 10:00:00 1/0/0"}));
}

TEST_F(LogReaderTest, KeepsTheNewestTwoThousandDays) {
    std::string log;
    const TDateTime first = EncodeDate(2010, 1, 1);
    DateFormat format(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    for (int day = 0; day < 4100; ++day) {
        log += "------- Запуск от 09:15 " + format.FormatDate(first + day) + "\n[10:00:00] Подписались\n";
    }
    Log(log);
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    // Days 2100 through 4099 remain, the newest 2000, and DateCount is the last index.
    EXPECT_EQ(account.DateCount, kMaxDays - 1);
    EXPECT_EQ(account.Day(0).date, first + 2100);
    EXPECT_EQ(account.Day(kMaxDays - 1).date, first + 4099);
    // Start lines count from the file's first line, dropped days included: 2 × 4099 = 8198.
    EXPECT_EQ(account.Day(kMaxDays - 1).startLine, 2 * 4099);

    Append("------- Запуск от 09:15 " + format.FormatDate(first + 4100) + "\n[10:00:00] Отписались\n");
    Later(11);
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    EXPECT_EQ(account.DateCount, kMaxDays - 1);
    EXPECT_EQ(account.Day(0).date, first + 2101);
    // The new day starts at 2 × 4100 = 8200, and the oldest kept day shifts forward by one.
    EXPECT_EQ(testing::DayRow(account.Day(kMaxDays - 1)), "2021-03-24 #8200 10:00:00 0/1/0");
    // The day before keeps its single add.
    EXPECT_EQ(account.Day(kMaxDays - 2).countAdd, 1);
}

// A table filled by other means (no byte offset known) still resumes at the
// right line.
TEST_F(LogReaderTest, ResumesByLineWhenNoOffsetIsKnown) {
    Log(kHeader16 + "\n[10:00:00] Подписались\n------- Запуск от 09:15 17.06.2016\n[10:00:00] Подписались\n");
    // A hand-filled table with no resume offset. Its fields give start line, date, time and an add
    // count, as the rows show: #0 and #2, with 5 and 9 adds.
    account.Events = {TDayEvents{0, EncodeDate(2016, 6, 16), EncodeTime(10, 0, 0), 5, 0, 0},
                      TDayEvents{2, EncodeDate(2016, 6, 17), EncodeTime(10, 0, 0), 9, 0, 0}};
    // DateCount 1 makes the 17th the last day.
    account.DateCount = 1;
    ASSERT_EQ(Read().outcome, ReadOutcome::Completed);
    // The 16th keeps its seeded 5, while the 17th drops from 9 to 1. The reader went back to the
    // last day's start line and counted that day again from its header.
    EXPECT_EQ(Rows(account),
              (std::vector<std::string>{"2016-06-16 #0 10:00:00 5/0/0", "2016-06-17 #2 10:00:00 1/0/0"}));
}

}  // namespace
}  // namespace marlox
