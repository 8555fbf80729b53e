// The line scanner, in each variant of its first pass and at every chunk
// size the reader tests use, against a plain reading of the log format
// written here: split at CR LF, LF or CR (zero bytes after a CR belong to its
// line end), drop the zero bytes, drop a byte-order mark at the start of the
// file, trim the blanks, then look for the words and the header's marker and
// cut out the bracketed time and the header's date.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "accounts/ActionKinds.h"
#include "accounts/LineScanner.h"
#include "platform/Utf8Codec.h"

namespace marlox {
namespace {

using namespace std::string_literals;

// A line as the day counter sees it.
struct SeenLine {
    std::int64_t index = 0;
    std::uint64_t offset = 0;
    bool header = false;
    bool bracketed = false;
    unsigned words = 0;
    int seconds = kNotClockText;  // of a bracketed "hh:mm:ss"; kNoTimeOfDay when it names no time
    std::u16string timeText;      // the bracketed time of any other form
    std::u16string dateText;      // of a header
    bool operator==(const SeenLine&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeenLine& line) {
    out << "#" << line.index << " @" << line.offset << (line.header ? " header" : "")
        << (line.bracketed ? " bracketed" : "") << " words " << line.words << " seconds " << line.seconds
        << " time/date units " << line.timeText.size() << "/" << line.dateText.size();
    return out;
}

// ------------------------------------------------------------ the plain reading

std::u16string Units(const std::string& text, std::size_t from, std::size_t count) {
    std::u16string all;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size() && all.size() < from + count;) {
        const platform::Utf8Char decoded = platform::DecodeUtf8Char(p + i, text.size() - i);
        i += decoded.length;
        if (decoded.value > 0xFFFF) {
            all += static_cast<char16_t>(0xD800 + ((decoded.value - 0x10000) >> 10));
            all += static_cast<char16_t>(0xDC00 + ((decoded.value - 0x10000) & 0x3FF));
        } else {
            all += static_cast<char16_t>(decoded.value);
        }
    }
    return from >= all.size() ? u"" : all.substr(from, count);
}

SeenLine PlainFacts(std::string text, bool firstOfFile) {
    SeenLine line;
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    if (firstOfFile && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    line.header = text.find("------- Запуск от") != std::string::npos;
    for (const ActionKindInfo& kind : kActionKinds) {
        if (text.find(kind.logWord) != std::string::npos) line.words |= WordBit(kind.kind);
    }
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    while (!text.empty() && blank(text.front())) text.erase(0, 1);
    line.bracketed = !text.empty() && text[0] == '[';
    if (line.bracketed) {
        const std::u16string time = Units(text, 1, 8);
        if (time.size() == 8) line.seconds = ClockTextSeconds(time.data(), u':');
        if (line.seconds == kNotClockText) line.timeText = time;
    }
    if (line.header) line.dateText = Units(text, 24, 10);
    return line;
}

std::vector<SeenLine> ReadPlainly(const std::string& log) {
    std::vector<SeenLine> lines;
    std::size_t i = 0;
    while (i < log.size()) {
        const std::size_t start = i;
        std::size_t end = log.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            // The last line, without its line end: nothing when it is only zero bytes.
            end = log.size();
            i = end;
            if (log.find_first_not_of('\0', start) == std::string::npos) break;
        } else if (log[end] == '\n') {
            i = end + 1;
        } else {
            i = end + 1;
            while (i < log.size() && log[i] == '\0') ++i;
            if (i < log.size() && log[i] == '\n') ++i;
        }
        SeenLine line = PlainFacts(log.substr(start, end - start), start == 0);
        line.index = static_cast<std::int64_t>(lines.size());
        line.offset = start;
        lines.push_back(line);
    }
    return lines;
}

// ------------------------------------------------------------ the scanner

class RecordingSink final : public LineSink {
public:
    bool OnLine(std::int64_t lineIndex, std::uint64_t offset, const LineFacts& facts) override {
        SeenLine line;
        line.index = lineIndex;
        line.offset = offset;
        line.header = facts.header;
        line.bracketed = facts.bracketed;
        line.words = facts.words;
        if (facts.bracketed) {
            line.seconds = facts.timeSeconds;
            if (line.seconds == LineFacts::kTimeNotRead) {
                const std::u16string_view time = facts.timeText.View();
                line.seconds = time.size() == 8 ? ClockTextSeconds(time.data(), u':') : kNotClockText;
                if (line.seconds == kNotClockText) line.timeText = time;
            }
        }
        if (facts.header) line.dateText = facts.dateText.View();
        lines.push_back(line);
        return true;
    }
    bool OnTimedLines(std::int64_t firstLineIndex, std::span<const TimedLine> timed,
                      std::uint64_t offsetOfAddressZero) override {
        for (const TimedLine& timedLine : timed) {
            SeenLine line;
            line.index = firstLineIndex++;
            line.offset = OffsetOf(timedLine, offsetOfAddressZero);
            line.bracketed = true;
            line.words = timedLine.words;
            line.seconds = SecondsOfClockKey(timedLine.time);
            lines.push_back(line);
        }
        return true;
    }
    std::vector<SeenLine> lines;
};

std::vector<SeenLine> Scan(const std::string& log, std::size_t chunkSize, MarkFunction mark) {
    RecordingSink sink;
    LineScanner<RecordingSink> scanner(0, 0, sink, ':', mark);
    // What stands after a chunk must not matter: fill it with line ends and notable bytes.
    std::vector<unsigned char> buffer(chunkSize + LineScanner<RecordingSink>::kScanPadding);
    for (std::size_t at = 0; at < log.size(); at += chunkSize) {
        const std::size_t n = std::min(chunkSize, log.size() - at);
        for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = "\n\r-\x9F\0["[i % 6];
        std::copy_n(log.data() + at, n, buffer.data());
        EXPECT_TRUE(scanner.Scan(buffer.data(), n));
    }
    EXPECT_TRUE(scanner.Finish());
    return sink.lines;
}

// ------------------------------------------------------------ the corpus

// Lines of every shape the two paths tell apart, the usual ones first.
const std::vector<std::string> kPieces = {
    "[09:15:02] Подписались на пользователя @bob",
    "[09:15:03] Отписались от пользователя @bob",
    "[09:15:04] Добавлен лайк пользователю @bob",
    "[09:15:05] Найдено пользователей: 54",
    "[09:15:06] Пауза 60 сек.",
    "[09:15:07] Подписались на @a, Подписались снова",
    "[09:15:08] Подписались и Добавлен лайк",
    "[09:15:09] Подписались на @b\0b"s,
    "[09:15:10] x\rПодписались",
    "[09:15:10] x\r[09:15:11] Найдено",
    "[09:15:10] x\0Найдено"s,
    "[09:15:10] x-Найдено",
    "[09:15:11] \0Подписались"s,
    "[09:15:12] -Подписались",
    "[09:15:13] Под\0писались"s,
    "[09:15:14] Подписались\r\0",
    "[09:15:15] ------- Запуск от 09:15 16.06.2016",
    "------- Запуск от 09:15 16.06.2016",
    "  ------- Запуск от 09:15 17.06.2016  ",
    "[24:00:00] Подписались",
    "[09:60:00] Подписались",
    "[09:00:60] Отписались",
    "[23:59:59] Добавлен лайк",
    "[00:00:00] Подписались",
    "[ 9:20:00] Добавлен лайк",
    "[9:20:00]",
    "[09:15",
    "[",
    "  [09:15:16] Подписались  ",
    "[09:15:17]Подписались",
    "[09.15.18] Подписались",
    "Добавлен лайк",
    "\xEF\xBB\xBF[09:15:19] Подписались",
    "[09:15:20] \xD0\x9F\xD0",
    "[09:15:21] Подписалис",
    "[09:15:22] \xF0\x9F\x98\x80 Отписались",
    "",
    "\0"s,
    "\t",
};

const std::string kLineEnds[] = {"\r\n", "\n", "\r", "\r\0\n"s, "\r\0"s};

std::string RandomLog(std::mt19937& random, std::size_t lines) {
    std::string log;
    for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t pick = random() % 3 == 0 ? random() % kPieces.size() : random() % 6;
        std::string line = kPieces[pick];
        if (random() % 4 == 0 && !line.empty()) {
            // A byte that matters put somewhere in the line.
            static const char inserts[] = {'\0', '\r', '\n', '-', '\x9F', '\x9E', '\x94', '\xD0', ' ', '['};
            line.insert(random() % line.size(), 1, inserts[random() % sizeof inserts]);
        }
        log += line;
        // Mostly the usual CR LF.
        log += random() % 2 == 0 ? kLineEnds[0] : kLineEnds[random() % std::size(kLineEnds)];
    }
    return log;
}

const std::size_t kChunkSizes[] = {std::size_t{1} << 20, 16, 17, 5, 64};

class LineScannerTest : public ::testing::TestWithParam<ScanVariant> {
protected:
    void ExpectPlainReading(const std::string& log) {
        const MarkFunction mark = MarkFunctionOf(GetParam());
        const std::vector<SeenLine> want = ReadPlainly(log);
        for (std::size_t chunk : kChunkSizes) {
            ASSERT_EQ(Scan(log, chunk, mark), want) << "chunk " << chunk;
        }
    }
    void SetUp() override {
        if (!MarkFunctionOf(GetParam()))
            GTEST_SKIP() << NameOf(GetParam()) << " is not built in or not run by this processor";
    }
};

TEST_P(LineScannerTest, EachPieceAloneWithEachLineEnd) {
    for (const std::string& piece : kPieces) {
        for (const std::string& end : kLineEnds) {
            SCOPED_TRACE(piece);
            ExpectPlainReading("[09:00:00] Пауза\r\n" + piece + end + "[09:15:30] Отписались\r\n" + piece);
            if (HasFatalFailure()) return;
        }
    }
}

TEST_P(LineScannerTest, RandomLogsReadAsThePlainReadingReadsThem) {
    std::mt19937 random(3);
    for (int round = 0; round < 300; ++round) {
        const std::string log = RandomLog(random, 1 + random() % 40);
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectPlainReading(log);
        if (HasFatalFailure()) return;
    }
}

// Logs longer than a stretch of the first pass: lines cross its ends with
// and without notable bytes before them, and one line spans stretches.
TEST_P(LineScannerTest, LongLogsAcrossStretches) {
    std::mt19937 random(5);
    for (int round = 0; round < 6; ++round) {
        std::string log = RandomLog(random, 1500);
        log.insert(log.size() / 2, "[09:16:00] " + std::string(40000, 'x') + " Подписались\r\n");
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectPlainReading(log);
        if (HasFatalFailure()) return;
    }
}

// A line of fewer than twelve bytes has its word place in the line after:
// a byte that matters standing there must still count in that line.
TEST_P(LineScannerTest, AShortLineLeavesItsWordPlaceToTheLineAfter) {
    const std::string next = "[09:15:02] Подписались на @bob";
    for (std::size_t length = 0; length < 12; ++length) {
        for (const char byte : {'\0', '\r', '-', '\x9F'}) {
            std::string after = next;
            after[11 - std::min<std::size_t>(length, 11)] = byte;
            SCOPED_TRACE("length " + std::to_string(length) + ", byte " + std::to_string(byte));
            ExpectPlainReading("[09:00:00] Пауза\r\n" + std::string(length, 'x') + "\n" + after + "\r\n");
            if (HasFatalFailure()) return;
        }
    }
}

// The usual line's clock text is read across its line feed only when it
// fails there; a line feed for a separator must not join lines.
TEST_P(LineScannerTest, LineFeedAsTimeSeparatorJoinsNoLines) {
    RecordingSink sink;
    LineScanner<RecordingSink> scanner(0, 0, sink, '\n', MarkFunctionOf(GetParam()));
    const std::string log = "[09:00:00] x\n[23\n59\n59] Подписались\n";
    std::vector<unsigned char> buffer(log.begin(), log.end());
    buffer.resize(log.size() + LineScanner<RecordingSink>::kScanPadding);
    ASSERT_TRUE(scanner.Scan(buffer.data(), log.size()));
    ASSERT_TRUE(scanner.Finish());
    ASSERT_EQ(sink.lines.size(), 4u);
    EXPECT_TRUE(sink.lines[1].bracketed);
    EXPECT_EQ(sink.lines[1].timeText, u"23");
    EXPECT_EQ(sink.lines[3].words, WordBit(ActionKind::Follow));
}

INSTANTIATE_TEST_SUITE_P(Variants, LineScannerTest,
                         ::testing::Values(ScanVariant::Portable, ScanVariant::Sse2, ScanVariant::Avx2,
                                           ScanVariant::Avx512),
                         [](const ::testing::TestParamInfo<ScanVariant>& p) { return std::string(NameOf(p.param)); });

}  // namespace
}  // namespace marlox
