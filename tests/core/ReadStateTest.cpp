// The read state as the state file keeps it: its bytes decode to exactly what
// was encoded, a state put back into an account lets the next read go on
// where the last one stopped with the counts of a fresh read, and a file that
// is not exactly what was written is refused whole.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "accounts/Crc32.h"
#include "accounts/LogReader.h"
#include "accounts/ReadState.h"
#include "accounts/ReadStateFormat.h"
#include "support/CaseName.h"
#include "support/CountingReads.h"
#include "support/DayRows.h"
#include "support/TempDir.h"

namespace marlox {

// gtest uses this to print a LogReadState when a comparison fails. A moment of zero prints as
// "none", and each day is printed on its own line.
void PrintTo(const LogReadState& state, std::ostream* os) {
    *os << state.logPath << " size " << state.logSize << " resume " << state.resume.byteOffset << "/"
        << state.resume.lineIndex << (state.resume.reopenLastDay ? " reopen" : "") << " head "
        << state.resume.head.size() << "B last";
    for (const TDateTime moment : state.lastMoments) *os << ' ' << (moment == 0 ? "none" : FormatIsoDateTime(moment));
    for (const TDayEvents& day : state.days) *os << "\n  " << testing::DayRow(day);
}

namespace {

using testing::TempDir;

// A fixed date format and a fixed clock keep every read in these tests deterministic.
const DateFormat kFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
const TDateTime kNow = EncodeDate(2016, 6, 20) + EncodeTime(12, 0, 0);

// A 64-byte chunk makes a read of any log longer than that span several chunks. When a counter is
// given, the file opener is wrapped so that every byte read is added to it.
LogReader Reader(std::atomic<std::uint64_t>* bytesRead = nullptr) {
    LogReaderOptions options;
    options.format = kFormat;
    options.clock = [] { return kNow; };
    options.chunkSize = 64;
    if (bytesRead) options.openFile = testing::CountingOpener(*bytesRead);
    return LogReader(options);
}

// The account as a first read of its log leaves it.
TAccounts FreshRead(const std::filesystem::path& log) {
    TAccounts account;
    account.FilePath = log;
    EXPECT_EQ(Reader().Read(0, account).outcome, ReadOutcome::Completed);
    return account;
}

// Expects no fault and exactly one entry. On an empty result it returns a default state, so the
// test reports the failure instead of reading past the end.
LogReadState Decoded(const std::string& file) {
    const DecodedReadState decoded = DecodeReadStateFile(file);
    EXPECT_EQ(decoded.fault, ReadStateFault::None);
    EXPECT_EQ(decoded.entries.size(), 1u);
    return decoded.entries.empty() ? LogReadState{} : decoded.entries.front();
}

// ------------------------------------------------------------------ check sum

TEST(Crc32Test, MatchesTheKnownValuesAndContinuesAcrossPieces) {
    // Zero for empty input, and the standard CRC-32 check value for "123456789".
    EXPECT_EQ(Crc32(""), 0u);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
    // The second argument carries on from an earlier CRC, so "12345" followed by "6789" equals the
    // whole string at once.
    EXPECT_EQ(Crc32("6789", Crc32("12345")), Crc32("123456789"));
}

// ------------------------------------------------------------------ round trip through a restart

struct RestartCase {
    const char* name;
    std::string log;       // what the last run read
    std::string appended;  // what Korvex PRO wrote until the next run
};

void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartTest : public ::testing::TestWithParam<RestartCase> {};

TEST_P(RestartTest, KeptStateReadsOnFromTheResumePointAndEqualsAFreshRead) {
    const TempDir dir;
    const auto log = dir.Write("alice/Log.txt", GetParam().log);
    const TAccounts lastRun = FreshRead(log);
    // The log's full size is passed as the size the state was taken at.
    const LogReadState taken = TakeReadState(lastRun, GetParam().log.size());
    ASSERT_TRUE(HasReadState(lastRun));

    // Through the file's bytes and back.
    const LogReadState kept = Decoded(ComposeReadStateFile({EncodeReadStateEntry(taken)}));
    EXPECT_EQ(kept, taken);
    TAccounts nextRun;
    nextRun.FilePath = log;
    // Putting the state back must rebuild the days, the date count and the resume point exactly as
    // the last run left them.
    PutReadState(kept, nextRun);
    EXPECT_EQ(testing::DayRows(nextRun), testing::DayRows(lastRun));
    EXPECT_EQ(nextRun.DateCount, lastRun.DateCount);
    EXPECT_EQ(nextRun.resume, lastRun.resume);
    EXPECT_EQ(TakeReadState(nextRun, 0), TakeReadState(lastRun, 0));
    // The reads of a new run are not held back by the last run's.
    EXPECT_EQ(nextRun.LastUpdateLog, 0);

    dir.Append("alice/Log.txt", GetParam().appended);
    const std::uint64_t size = GetParam().log.size() + GetParam().appended.size();
    std::atomic<std::uint64_t> bytesRead{0};
    const ReadResult result = Reader(&bytesRead).Read(0, nextRun);
    ASSERT_EQ(result.outcome, ReadOutcome::Completed);
    // readAfresh is false because the reader continued from the resume point rather than starting
    // over.
    EXPECT_FALSE(result.readAfresh);
    // The resumed account must equal a fresh read of the whole log at the new size.
    EXPECT_EQ(TakeReadState(nextRun, size), TakeReadState(FreshRead(log), size));
    // The first bytes, to see the log is the same, then from the resume point on.
    EXPECT_LE(bytesRead.load(), nextRun.resume.head.size() + (size - kept.resume.byteOffset));
}

// Three days in CRLF lines, each starting with its header line.
const std::string kDay16 =
    "------- Запуск от 09:15 16.06.2016\r\n[09:15:02] Подписались\r\n[09:15:40] Добавлен лайк\r\n";
const std::string kDay17 = "------- Запуск от 10:00 17.06.2016\r\n[10:00:03] Отписались\r\n[10:00:09] Подписались\r\n";
const std::string kDay18 = "------- Запуск от 08:30 18.06.2016\r\n[08:30:10] Подписались\r\n";

// The cases cover a half-written line and a header cut in its date, both completed by the appended
// text, and time going past midnight. They also cover lines before the first header, and a log
// that was empty at the last run.
INSTANTIATE_TEST_SUITE_P(
    Logs, RestartTest,
    ::testing::Values(RestartCase{"SeveralDaysThenMoreOfTheLastAndANewDay", kDay16 + kDay17,
                                  "[11:00:00] Добавлен лайк\r\n" + kDay18},
                      RestartCase{"NothingAppended", kDay16 + kDay17 + kDay18, ""},
                      RestartCase{"OneDayOnly", kDay16, "[09:20:00] Отписались\r\n"},
                      RestartCase{"EmptyLogThatGotItsFirstDays", "", kDay16 + kDay17},
                      RestartCase{"ClockPastMidnightOpensTheNextDay", kDay16 + "[23:59:50] Отписались\r\n",
                                  "[00:00:12] Подписались\r\n[00:05:00] Добавлен лайк\r\n"},
                      RestartCase{"LastLineWasHalfWritten", kDay16 + kDay17 + "[10:0", "0:30] Подписались\r\n"},
                      RestartCase{"HeaderWasCutInItsDate", kDay16 + kDay17 + "------- Запуск от 10:00 18.06.20",
                                  "16\r\n[10:00:03] Отписались\r\n"},
                      RestartCase{"LinesBeforeTheFirstHeader",
                                  "[10:00:00] Подписались\r\n[09:00:00] Отписались\r\n" + kDay16, kDay17}),
    testing::CaseName<RestartCase>);

// ------------------------------------------------------------------ the bytes

LogReadState SampleState() {
    // The zero in lastMoments stands for no moment, as PrintTo shows.
    LogReadState state;
    state.logPath = "/home/user/.config/Korvex/Accounts/Вася/Log.txt";
    state.logSize = 123456;
    state.resume = {.byteOffset = 120000, .lineIndex = 4321, .head = "------- Запуск", .reopenLastDay = false};
    state.lastMoments = {EncodeDate(2016, 6, 17) + EncodeTime(10, 0, 9), 0, EncodeDate(2016, 6, 16)};
    state.days = {{0, EncodeDate(2016, 6, 16), EncodeTime(9, 15, 40), 1, 0, 1},
                  {3, EncodeDate(2016, 6, 17), EncodeTime(10, 0, 9), 1, 1, 0}};
    return state;
}

struct StateCase {
    const char* name;
    LogReadState state;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class StateBytesTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateBytesTest, DecodeGivesBackExactlyWhatWasEncoded) {
    const LogReadState& state = GetParam().state;
    // The empty string among the entries is an account without a state, and decoding must drop it:
    // exactly the three states come back, in order.
    EXPECT_EQ(Decoded(ComposeReadStateFile({EncodeReadStateEntry(state)})), state);
    // Among others, and with the accounts without a state left out.
    const std::vector<LogReadState> several{SampleState(), state, SampleState()};
    const DecodedReadState decoded = DecodeReadStateFile(ComposeReadStateFile(
        {EncodeReadStateEntry(several[0]), "", EncodeReadStateEntry(several[1]), EncodeReadStateEntry(several[2])}));
    EXPECT_EQ(decoded.fault, ReadStateFault::None);
    EXPECT_EQ(decoded.entries, several);
}

StateCase Extremes() {
    // Uses the largest and smallest integers, a resume offset equal to a maximal size, and a
    // 64-byte head holding NUL, high bytes, CR and LF. It also uses negative and fractional
    // moments, and a NaN-free spread of day values.
    LogReadState state = SampleState();
    constexpr auto kInt32 = std::numeric_limits<std::int32_t>::max();
    constexpr auto kInt64 = std::numeric_limits<std::int64_t>::max();
    state.logSize = std::numeric_limits<std::uint64_t>::max();
    state.resume.byteOffset = state.logSize;
    state.resume.lineIndex = kInt64;
    state.resume.head = std::string("\0\xFF\x80\r\n", 5) + std::string(59, 'x');
    state.resume.reopenLastDay = true;
    state.lastMoments = {-693593.5, 2958465.99999, 1e-9};
    // Later days may start above earlier ones (a date going back opens one).
    state.days = {{kInt64, 2958465, 0.99998842592592596, kInt32, std::numeric_limits<std::int32_t>::min(), 0},
                  {0, -693593, 0, 0, 0, -1},
                  {kInt64 / 2, 0, 0.5, 7, 8, 9}};
    return {"ExtremeValues", state};
}

StateCase MostDays() {
    // The loop runs from 0 to kMaxDays inclusive, giving kMaxDays + 1 days. This is the most that
    // is accepted, since one more is refused in the fault cases.
    LogReadState state = SampleState();
    state.days.clear();
    for (int i = 0; i <= kMaxDays; ++i) {
        state.days.push_back({i * 1000LL, EncodeDate(2015, 1, 1) + i, EncodeTime(23, 0, 1), i % 7, i % 3, i});
    }
    return {"AsManyDaysAsAnAccountHolds", state};
}

StateCase EmptyLog() {
    // A relative path with all other fields at zero, and one default day, since an entry without
    // days is refused.
    LogReadState state;
    state.logPath = "Log.txt";
    state.days = {TDayEvents{}};
    return {"EmptyLog", state};
}

INSTANTIATE_TEST_SUITE_P(States, StateBytesTest,
                         ::testing::Values(StateCase{"Sample", SampleState()}, Extremes(), MostDays(), EmptyLog()),
                         testing::CaseName<StateCase>);

// ------------------------------------------------------------------ files that are not what was written

std::string SampleFile() {
    // Two entries that differ in their log path.
    LogReadState other = SampleState();
    other.logPath = "/elsewhere/Log.txt";
    return ComposeReadStateFile({EncodeReadStateEntry(SampleState()), EncodeReadStateEntry(other)});
}

// Writes the low width bytes of value, least significant first. For example, 3 with width 4
// becomes 03 00 00 00.
void PutLittleEndian(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// The file with its check sum made to fit again, as a writer of another
// format or a careless hand would leave it.
std::string Resealed(std::string bytes) {
    // Treats the last four bytes as the check sum, recomputes the CRC over the rest, and writes it
    // back in little-endian order. A field change then reaches the decoder's other checks instead
    // of failing on the sum.
    bytes.resize(bytes.size() - 4);
    const std::uint32_t crc = Crc32(bytes);
    bytes.resize(bytes.size() + 4);
    PutLittleEndian(bytes, bytes.size() - 4, crc, 4);
    return bytes;
}

// Byte offsets in the file header of the version, the entry count and the first entry, as these
// cases rely on.
constexpr std::size_t kVersionAt = 8, kCountAt = 12, kFirstEntryAt = 24;

struct FaultCase {
    const char* name;
    std::string bytes;
    ReadStateFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class FaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTest, IsRefusedWhole) {
    const DecodedReadState decoded = DecodeReadStateFile(GetParam().bytes);
    EXPECT_EQ(decoded.fault, GetParam().fault);
    // A fault never leaves some entries decoded; the whole file yields none.
    EXPECT_TRUE(decoded.entries.empty());
}

std::vector<FaultCase> FaultCases() {
    const std::string file = SampleFile();
    std::vector<FaultCase> cases{
        {"Empty", "", ReadStateFault::Truncated},
        {"CutInTheMagicWord", file.substr(0, 5), ReadStateFault::Truncated},
        {"CutInTheHeader", file.substr(0, 14), ReadStateFault::Truncated},
        {"CutInTheEntries", file.substr(0, file.size() - 20), ReadStateFault::Truncated},
        {"CutInTheCheckSum", file.substr(0, file.size() - 1), ReadStateFault::Truncated},
        {"OneByteTooMany", file + "\n", ReadStateFault::Damaged},
        {"SettingsFile", "[Limits]\r\nAdd=150\r\nDel=150\r\n", ReadStateFault::Foreign},
        {"ZipArchive", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + std::string(40, '\0'),
         ReadStateFault::Foreign},
        {"ShortOtherFile", "MZ", ReadStateFault::Foreign},
    };
    std::string flipped = file;
    // A single bit flipped in the first entry without resealing, so only the check sum can catch
    // it.
    flipped[kFirstEntryAt + 30] ^= 0x04;
    cases.push_back({"OneBitFlippedInAnEntry", flipped, ReadStateFault::Damaged});
    std::string badSum = file;
    badSum.back() ^= 0x01;
    cases.push_back({"CheckSumDiffers", badSum, ReadStateFault::Damaged});

    std::string older = file;
    PutLittleEndian(older, kVersionAt, kReadStateFormat - 1, 4);
    // An older version with a matching sum is reported as Older.
    cases.push_back({"OlderFormat", Resealed(older), ReadStateFault::Older});
    std::string newer = file + std::string(16, '\x7F');
    PutLittleEndian(newer, kVersionAt, kReadStateFormat + 1, 4);
    // The newer file has 16 extra bytes and an unmatched sum, yet it must be reported as Newer.
    // The version is therefore judged before the length or the check sum.
    cases.push_back({"NewerFormatLaidOutOtherwise", newer, ReadStateFault::Newer});

    std::string moreEntries = file;
    PutLittleEndian(moreEntries, kCountAt, 3, 4);
    // The sum is resealed in both count cases, so the mismatch between the count and the entries
    // actually present must be found on its own.
    cases.push_back({"CountsMoreEntriesThanItHolds", Resealed(moreEntries), ReadStateFault::Damaged});
    std::string fewerEntries = file;
    PutLittleEndian(fewerEntries, kCountAt, 1, 4);
    cases.push_back({"CountsFewerEntriesThanItHolds", Resealed(fewerEntries), ReadStateFault::Damaged});

    LogReadState pastTheEnd = SampleState();
    // An entry is refused when its resume offset lies one byte past the log size it records.
    pastTheEnd.resume.byteOffset = pastTheEnd.logSize + 1;
    cases.push_back(
        {"ResumesPastTheLogsEnd", ComposeReadStateFile({EncodeReadStateEntry(pastTheEnd)}), ReadStateFault::Damaged});
    LogReadState noDays = SampleState();
    noDays.days.clear();
    cases.push_back(
        {"EntryWithoutDays", ComposeReadStateFile({EncodeReadStateEntry(noDays)}), ReadStateFault::Damaged});
    LogReadState tooManyDays = MostDays().state;
    // One day more than MostDays, which was accepted.
    tooManyDays.days.push_back(tooManyDays.days.back());
    cases.push_back({"MoreDaysThanAnAccountHolds", ComposeReadStateFile({EncodeReadStateEntry(tooManyDays)}),
                     ReadStateFault::Damaged});
    LogReadState notANumber = SampleState();
    // A NaN date is refused even though the bytes and the sum are consistent.
    notANumber.days[1].date = std::numeric_limits<double>::quiet_NaN();
    cases.push_back(
        {"DateIsNoNumber", ComposeReadStateFile({EncodeReadStateEntry(notANumber)}), ReadStateFault::Damaged});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, FaultTest, ::testing::ValuesIn(FaultCases()), testing::CaseName<FaultCase>);

// Every single-bit flip at every byte, and every cut shorter than the file including the empty
// one, must yield some fault.
TEST(ReadStateDamageTest, EveryFlippedBitAndEveryCutIsNoticed) {
    const std::string file = SampleFile();
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = file;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 << bit));
            EXPECT_NE(DecodeReadStateFile(damaged).fault, ReadStateFault::None) << "byte " << at << " bit " << bit;
        }
        EXPECT_NE(DecodeReadStateFile(file.substr(0, at)).fault, ReadStateFault::None) << "cut at " << at;
    }
}

}  // namespace
}  // namespace marlox
