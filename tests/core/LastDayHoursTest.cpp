// The last day record's actions per hour, as the reader leaves them: worked
// out by hand for small logs, the same whatever the chunk boundaries, and the
// same after any number of resumed reads (or a restart) as after one fresh
// read.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "accounts/ActionKinds.h"
#include "accounts/LogReader.h"
#include "accounts/ReadState.h"
#include "accounts/ReadStateFormat.h"
#include "support/CaseName.h"
#include "support/DayRows.h"
#include "support/TempDir.h"

namespace marlox {
namespace {

using testing::TempDir;
using namespace std::string_literals;

const TDateTime kNow = EncodeDate(2016, 6, 20) + EncodeTime(12, 0, 0);
const std::size_t kChunkSizes[] = {std::size_t{1} << 20, 16, 17, 5, 64};

// "hh follows/unfollows/likes" for each hour with an action, earliest first.
std::vector<std::string> HourRows(const HourCounts& hours) {
    std::vector<std::string> rows;
    for (int hour = 0; hour < kHoursPerDay; ++hour) {
        const int f = hours.Of(hour, ActionKind::Follow), u = hours.Of(hour, ActionKind::Unfollow),
                  l = hours.Of(hour, ActionKind::Like);
        if (f == 0 && u == 0 && l == 0) continue;
        char row[48];
        std::snprintf(row, sizeof row, "%02d %d/%d/%d", hour, f, u, l);
        rows.emplace_back(row);
    }
    return rows;
}

LogReader Reader(std::size_t chunkSize, char timeSeparator = ':') {
    LogReaderOptions options;
    options.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", timeSeparator});
    options.clock = [] { return kNow; };
    options.throttle = false;
    options.chunkSize = chunkSize;
    return LogReader(options);
}

TAccounts FreshRead(const std::filesystem::path& log, std::size_t chunkSize, char timeSeparator = ':') {
    TAccounts account;
    account.FilePath = log;
    EXPECT_EQ(Reader(chunkSize, timeSeparator).Read(0, account).outcome, ReadOutcome::Completed);
    return account;
}

// The hours sum to the last record's counts, whatever path counted a line.
void ExpectHoursSumToTheLastDay(const TAccounts& account) {
    for (const ActionKindInfo& kind : kActionKinds) {
        std::int64_t sum = 0;
        for (int hour = 0; hour < kHoursPerDay; ++hour) sum += account.lastDayHours.Of(hour, kind.kind);
        EXPECT_EQ(sum, account.Day(account.DateCount).*kind.dayCount) << kind.logWord;
    }
}

const std::string kHeader16 = "------- Запуск от 09:15 16.06.2016";
const std::string kHeader17 = "------- Запуск от 09:15 17.06.2016";

struct HoursCase {
    const char* name;
    std::string log;
    std::string lastDay;             // the last record's row
    std::vector<std::string> hours;  // its hours with an action
    char timeSeparator = ':';
};

class LastDayHoursTest : public ::testing::TestWithParam<HoursCase> {};

TEST_P(LastDayHoursTest, CountsTheLastRecordsActionsInTheHoursOfTheirTimes) {
    const TempDir dir;
    const auto log = dir.Write("alice/Log.txt", GetParam().log);
    for (const std::size_t chunk : kChunkSizes) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        const TAccounts account = FreshRead(log, chunk, GetParam().timeSeparator);
        EXPECT_EQ(testing::DayRow(account.Day(account.DateCount)), GetParam().lastDay);
        EXPECT_EQ(HourRows(account.lastDayHours), GetParam().hours);
        ExpectHoursSumToTheLastDay(account);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LastDayHoursTest,
    ::testing::Values(
        HoursCase{"EachActionInTheHourOfItsTime",
                  kHeader16 + "\r\n[09:15:02] Подписались\r\n[09:59:59] Подписались\r\n[10:00:00] Отписались\r\n"
                              "[10:30:00] Добавлен лайк\r\n[23:59:59] Подписались\r\n",
                  "2016-06-16 #0 23:59:59 3/1/1",
                  {"09 2/0/0", "10 0/1/1", "23 1/0/0"}},
        HoursCase{"MidnightCrossingStartsWithEmptyHours",
                  kHeader16 + "\n[22:10:00] Подписались\n[23:59:50] Отписались\n[00:00:12] Подписались\n"
                              "[00:59:59] Добавлен лайк\n[01:00:00] Подписались\n",
                  "2016-06-17 #3 01:00:00 2/0/1",
                  {"00 1/0/1", "01 1/0/0"}},
        HoursCase{"NewDateHeaderStartsWithEmptyHours",
                  kHeader16 + "\n[10:00:00] Подписались\n[11:00:00] Отписались\n" + kHeader17 +
                      "\n[12:00:00] Добавлен лайк\n",
                  "2016-06-17 #3 12:00:00 0/0/1",
                  {"12 0/0/1"}},
        HoursCase{"SameDateHeaderKeepsTheHours",
                  kHeader16 + "\n[10:00:00] Подписались\n" + kHeader16 + "\n[11:00:00] Подписались\n",
                  "2016-06-16 #0 11:00:00 2/0/0",
                  {"10 1/0/0", "11 1/0/0"}},
        // Any time earlier than the one before opens a day, even within the
        // hour; the new record holds only what follows.
        HoursCase{"TimeGoingBackInsideAnHour",
                  kHeader16 + "\n[10:30:00] Подписались\n[10:45:00] Отписались\n[10:10:00] Подписались\n"
                              "[10:10:00] Добавлен лайк\n",
                  "2016-06-17 #3 10:10:00 1/0/1",
                  {"10 1/0/1"}},
        HoursCase{"EqualTimesStayInTheirHour",
                  kHeader16 + "\n[14:00:00] Подписались\n[14:00:00] Подписались\n[14:00:00] Подписались\n",
                  "2016-06-16 #0 14:00:00 3/0/0",
                  {"14 3/0/0"}},
        HoursCase{"BothWordsInOneLineCountInItsHour",
                  kHeader16 + "\n[08:00:00] Подписались и Добавлен лайк\n",
                  "2016-06-16 #0 08:00:00 1/0/1",
                  {"08 1/0/1"}},
        // Lines the usual path leaves to the general one: an unusual time
        // form, a zero byte, a line longer than any chunk.
        HoursCase{"LinesOfTheGeneralPath",
                  kHeader16 + "\n[ 7:20:00] Добавлен лайк\n[07:30:00]\0 Подписались\n[13:00:00] "s +
                      std::string(300, 'x') + " Отписались\n",
                  "2016-06-16 #0 13:00:00 1/1/1",
                  {"07 1/0/1", "13 0/1/0"}},
        // A line without a time counts in the hour of the time before it, or
        // at midnight right after a header.
        HoursCase{"ActionWithoutATimeCountsInTheCurrentHour",
                  kHeader16 + "\nДобавлен лайк\n[15:10:00] x\nОтписались\n",
                  "2016-06-16 #0 15:10:00 0/1/1",
                  {"00 0/0/1", "15 0/1/0"}},
        HoursCase{"CutActionWordCountsNothing",
                  kHeader16 + "\n[10:00:00] Подписались\n[11:15:00] Подписа",
                  "2016-06-16 #0 11:15:00 1/0/0",
                  {"10 1/0/0"}},
        HoursCase{"CutTimeOpensADayWithEmptyHours",
                  kHeader16 + "\n[10:00:00] Подписались\n[0",
                  "2016-06-17 #2 00:00:00 0/0/0",
                  {}},
        HoursCase{"CompleteLastLineWithoutItsLineEndCounts",
                  kHeader16 + "\n[10:00:00] Подписались\n[11:15:00] Отписались",
                  "2016-06-16 #0 11:15:00 1/1/0",
                  {"10 1/0/0", "11 0/1/0"}},
        HoursCase{"LinesBeforeAnyHeader",
                  "[05:00:00] Подписались\n[06:00:00] Добавлен лайк\n",
                  "1899-12-30 #0 06:00:00 1/0/1",
                  {"05 1/0/0", "06 0/0/1"}},
        HoursCase{"OtherTimeSeparator",
                  kHeader16 + "\n[09.15.02] Подписались\n[21.00.00] Отписались\n",
                  "2016-06-16 #0 21:00:00 1/1/0",
                  {"09 1/0/0", "21 0/1/0"},
                  '.'},
        HoursCase{"EmptyLog", "", "1899-12-30 #0 00:00:00 0/0/0", {}}),
    testing::CaseName<HoursCase>);

// A log with every way of opening a record: headers with another date and
// the same date, midnight crossings, a time going back within the hour.
std::string MixedLog() {
    const char* words[] = {"Подписались на @a", "Отписались от @b", "Добавлен лайк @c", "Пауза 30 сек."};
    std::string log;
    int word = 0;
    const auto line = [&](const char* time) { log += "["s + time + "] " + words[word++ % 4] + "\r\n"; };
    log += kHeader16 + "\r\n";
    for (const char* time : {"09:15:02", "09:40:00", "10:05:00", "23:10:00", "23:59:59"}) line(time);
    for (const char* time : {"00:00:01", "00:30:00", "01:00:00"}) line(time);
    log += kHeader17 + "\r\n";
    for (const char* time : {"01:10:00", "12:00:00", "12:20:00", "12:05:00", "12:06:00"}) line(time);
    log += "------- Запуск от 13:00 19.06.2016\n";
    for (const char* time : {"13:00:00", "13:00:00", "14:59:59"}) line(time);
    log += "------- Запуск от 15:00 19.06.2016\n";
    for (const char* time : {"15:00:00", "16:45:00", "16:46:00", "17:00:00", "17:00:01", "17:30:00"}) line(time);
    return log;
}

// The hours of MixedLog's last record, 19.06, worked out by hand.
const std::vector<std::string> kMixedLogLastHours = {"13 0/1/1", "15 1/0/0", "16 0/1/1", "17 1/1/0"};

// The log is written a piece at a time and read after each piece, the pieces
// ending anywhere, lines cut included: every resumed read equals a fresh read
// of what was written by then.
TEST(LastDayHoursResumeTest, ResumedReadsEqualFreshReadsWhereverThePiecesEnd) {
    const std::string log = MixedLog();
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{29}}) {
        for (const std::size_t chunk : {std::size_t{5}, std::size_t{64}}) {
            SCOPED_TRACE("piece " + std::to_string(piece) + " chunk " + std::to_string(chunk));
            const TempDir dir;
            TAccounts account;
            account.FilePath = dir.Write("alice/Log.txt", "");
            for (std::size_t at = 0; at < log.size(); at += piece) {
                dir.Append("alice/Log.txt", log.substr(at, piece));
                ASSERT_EQ(Reader(chunk).Read(0, account).outcome, ReadOutcome::Completed);
                const TAccounts fresh =
                    FreshRead(dir.Write("fresh/Log.txt", log.substr(0, std::min(at + piece, log.size()))), chunk);
                ASSERT_EQ(testing::DayRows(account), testing::DayRows(fresh)) << "after " << at + piece << " bytes";
                ASSERT_EQ(HourRows(account.lastDayHours), HourRows(fresh.lastDayHours))
                    << "after " << at + piece << " bytes";
            }
            EXPECT_EQ(HourRows(account.lastDayHours), kMixedLogLastHours);
            ExpectHoursSumToTheLastDay(account);
        }
    }
}

// The read state does not keep the hours: the first read after a restart
// resumes at the last day's first line and counts them again.
TEST(LastDayHoursResumeTest, ReadAfterARestartWithTheStateFileGivesTheHoursOfAFreshRead) {
    const std::string log = MixedLog();
    for (std::size_t cut = 0; cut <= log.size(); cut += 11) {
        SCOPED_TRACE("state taken after " + std::to_string(cut) + " bytes");
        const TempDir dir;
        const auto path = dir.Write("alice/Log.txt", log.substr(0, cut));
        const TAccounts lastRun = FreshRead(path, 64);
        const std::string file = ComposeReadStateFile({EncodeReadStateEntry(TakeReadState(lastRun, cut))});
        dir.Append("alice/Log.txt", log.substr(cut));

        const DecodedReadState decoded = DecodeReadStateFile(file);
        ASSERT_EQ(decoded.fault, ReadStateFault::None);
        ASSERT_EQ(decoded.entries.size(), 1u);
        TAccounts nextRun;
        nextRun.FilePath = path;
        PutReadState(decoded.entries.front(), nextRun);
        ASSERT_EQ(Reader(64).Read(0, nextRun).outcome, ReadOutcome::Completed);

        const TAccounts fresh = FreshRead(path, 64);
        EXPECT_EQ(testing::DayRows(nextRun), testing::DayRows(fresh));
        EXPECT_EQ(nextRun.lastDayHours, fresh.lastDayHours);
        EXPECT_EQ(HourRows(nextRun.lastDayHours), kMixedLogLastHours);
    }
}

// A resumed read that starts over (the log was replaced) leaves nothing of
// the hours counted before.
TEST(LastDayHoursResumeTest, ReplacedLogKeepsNoHoursOfTheOldOne) {
    const TempDir dir;
    const auto path = dir.Write("alice/Log.txt", kHeader16 + "\n[10:00:00] Подписались\n[11:00:00] Подписались\n");
    TAccounts account = FreshRead(path, 64);
    ASSERT_EQ(HourRows(account.lastDayHours), (std::vector<std::string>{"10 1/0/0", "11 1/0/0"}));
    dir.Write("alice/Log.txt", kHeader16 + "\n[12:00:00] Отписались\n");
    const ReadResult result = Reader(64).Read(0, account);
    ASSERT_EQ(result.outcome, ReadOutcome::Completed);
    EXPECT_TRUE(result.readAfresh);
    EXPECT_EQ(HourRows(account.lastDayHours), (std::vector<std::string>{"12 0/1/0"}));
}

// A read that fails leaves the hours as the last complete read left them.
TEST(LastDayHoursResumeTest, FailedReadKeepsTheHours) {
    const TempDir dir;
    const auto path = dir.Write("alice/Log.txt", kHeader16 + "\n[10:00:00] Подписались\n");
    TAccounts account = FreshRead(path, 64);
    dir.Append("alice/Log.txt", "[11:00:00] Подписались\n[9:05] Отписались\n");
    EXPECT_EQ(Reader(64).Read(0, account).outcome, ReadOutcome::BadDateOrTime);
    EXPECT_EQ(HourRows(account.lastDayHours), (std::vector<std::string>{"10 1/0/0"}));
}

}  // namespace
}  // namespace marlox
