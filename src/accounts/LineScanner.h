#pragma once
// Turns the bytes of a log into lines and the facts the day counter needs of
// each line: is it a task header, a bracketed line, which actions it names,
// and the date and time texts at their fixed character positions.
//
// Lines end at CR LF, LF or CR; zero bytes are ignored wherever they stand.
// The scanner is fed the log in chunks of any size and gives the same lines
// whatever the chunk boundaries are.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/ActionKinds.h"
#include "accounts/ClockText.h"
#include "accounts/LineMarks.h"
#include "accounts/UsualLines.h"

namespace marlox {

// Up to ten UTF-16 units cut out of a line.
struct ShortText {
    char16_t units[10];  // only the first `length` are set
    std::uint8_t length = 0;
    std::u16string_view View() const { return {units, length}; }
};

struct LineFacts {
    bool header = false;     // contains "------- Запуск от"
    bool bracketed = false;  // the trimmed line begins with "["
    unsigned words = 0;      // the WordBit of each kind of action whose word the line holds
    ShortText dateText;      // characters 25 to 34 of the trimmed line
    ShortText timeText;      // characters 2 to 9 of the trimmed line
    // The bracketed time already read as seconds of the day when it has the
    // usual "hh:mm:ss" form: kTimeNotRead means use timeText, kTimeInvalid
    // that the form matched but the value is no time of day.
    static constexpr int kTimeNotRead = kNotClockText;
    static constexpr int kTimeInvalid = kNoTimeOfDay;
    int timeSeconds = kTimeNotRead;
};

// The byte strings the scanner looks for: this and the kinds' log words.
inline constexpr std::string_view kHeaderMarker = "------- Запуск от";

// A kind of action in a set of the words a line holds.
constexpr unsigned WordBit(ActionKind kind) { return 2u << IndexOf(kind); }

// Builds the facts of one line from pieces of its raw bytes (zero bytes
// allowed, no line ends). The general path: lines that hold zero bytes, that
// cross a chunk boundary, or that are longer than any buffer go through it,
// and its memory does not grow with the line.
class LineAssembler {
public:
    LineAssembler();
    // Starts a line; `dropByteOrderMark` for the first line of the file.
    void Reset(bool dropByteOrderMark);
    void Feed(const unsigned char* p, std::size_t n);
    void Finish(LineFacts& facts);
    bool Empty() const { return !sawNonZero_; }

private:
    void FeedNonZero(const unsigned char* p, std::size_t n);

    static constexpr std::size_t kPrefixBytes = 160;
    static constexpr std::size_t kWindowBytes = 32;

    bool started_ = false;  // past the leading blanks
    bool sawNonZero_ = false;
    bool contentAfterPrefix_ = false;
    int byteOrderMarkMatched_ = -1;  // -1: not looking for one
    std::string prefix_;
    std::string window_;  // the last bytes seen, so a word split between pieces is found
    std::string scratch_;
    bool header_ = false;
    unsigned words_ = 0;  // WordBit of each word found
};

// Facts of a trimmed line held whole in memory, without zero bytes.
// `words` carries the keyword flags when the caller already knows them.
void FactsFromTrimmed(const unsigned char* p, std::size_t n, LineFacts& facts);

// Receives each complete line of the scan.
class LineSink {
public:
    virtual ~LineSink() = default;
    // `offset` is the file offset of the line's first byte. Return false to
    // stop the scan.
    virtual bool OnLine(std::int64_t lineIndex, std::uint64_t offset, const LineFacts& facts) = 0;
    // A run of consecutive common lines (see TimedLine), the first of them
    // `firstLineIndex`, standing in a chunk whose file offset less its
    // address is `offsetOfAddressZero`. A line with more words comes to
    // OnLine.
    virtual bool OnTimedLines(std::int64_t firstLineIndex, std::span<const TimedLine> lines,
                              std::uint64_t offsetOfAddressZero) = 0;
};

// Pieces of the scan shared by the scanner template and its compiled part.
namespace scan_detail {

// The header's bit in the flags of a line; the kinds' words take the WordBits.
inline constexpr unsigned kHeaderFlag = 1;

inline bool IsBlank(unsigned char c) { return c <= 0x20; }

// Cuts UTF-16 units [from, from + count) out of UTF-8 bytes.
void ExtractUnits(const unsigned char* p, std::size_t n, std::size_t from, std::size_t count, ShortText& out);

// Every word is longer than eight bytes; most candidates differ in the first
// eight, so those are compared as one number.
inline bool Matches(const unsigned char* q, const unsigned char* end, std::string_view word) {
    if (static_cast<std::size_t>(end - q) < word.size()) return false;
    std::uint64_t have = 0, want = 0;
    std::memcpy(&have, q, 8);
    std::memcpy(&want, word.data(), 8);
    return have == want && std::memcmp(q + 8, word.data() + 8, word.size() - 8) == 0;
}

inline constexpr unsigned kAllWords = [] {
    unsigned bits = 0;
    for (const ActionKindInfo& kind : kActionKinds) bits |= WordBit(kind.kind);
    return bits;
}();
static_assert((kAllWords & kHeaderFlag) == 0, "the words' bits leave the header's free");

using mark_detail::ByteOf;

// All words begin with the same lead byte, where the general path looks closer.
inline constexpr unsigned char kWordLeadByte = ByteOf(kActionKinds[0].logWord, 0);

// What the scan takes for granted of the words.
constexpr bool WordsSuitTheScan() {
    for (const ActionKindInfo& kind : kActionKinds) {
        // Matches compares the first eight bytes as one number; the usual
        // place compares kWordPatternBytes at most.
        if (kind.logWord.size() <= 8 || kind.logWord.size() > kWordPatternBytes) return false;
        if (ByteOf(kind.logWord, 0) != kWordLeadByte) return false;
        // A word's second byte tells which word it may be.
        for (const ActionKindInfo& other : kActionKinds) {
            if (other.kind != kind.kind && ByteOf(other.logWord, 1) == ByteOf(kind.logWord, 1)) return false;
        }
    }
    // The general path tests for line ends, zero bytes and dashes first.
    return kWordLeadByte > '-';
}
static_assert(WordsSuitTheScan(), "a log word the scan would not find");
static_assert(kHeaderMarker.size() > 8 && kHeaderMarker.starts_with("-"),
              "the header's marker begins with a notable byte");

// The notable bytes of the header's marker.
inline constexpr std::size_t kHeaderMarkerNotables = [] {
    std::size_t count = 0;
    for (const char c : kHeaderMarker) {
        for (const unsigned char notable : mark_detail::kNotableBytes)
            count += static_cast<unsigned char>(c) == notable;
    }
    return count;
}();
static_assert(kHeaderMarkerNotables == 7);

// The WordBit of the log word that begins at `q`, which holds kWordLeadByte;
// 0 when none does.
inline unsigned WordStartingAt(const unsigned char* q, const unsigned char* end) {
    const unsigned char second = q[1];
    for (const ActionKindInfo& kind : kActionKinds) {
        if (second == static_cast<unsigned char>(kind.logWord[1]) && Matches(q, end, kind.logWord)) {
            return WordBit(kind.kind);
        }
    }
    return 0;
}

}  // namespace scan_detail

// Splits a stream of chunks into lines. The chunk buffer passed to Scan must
// have kScanPadding readable bytes after its end. A template over the sink so
// the per-line calls are direct.
//
// Two paths: a first pass marks the line feeds and notable bytes of a chunk
// (see LineMarks.h) and a second sorts its lines: one of the usual form
// "[hh:mm:ss] word..." whose notable bytes allow no other reading is settled
// from its first bytes (see UsualLines.h). The scan hands the usual lines
// over in runs and reads every other line byte by byte by the general
// rules, as it does the lines that go on from one chunk into the next.
template <class Sink>
class LineScanner {
public:
    static constexpr std::size_t kScanPadding = kMarkReadAhead;
    // A usual line's word is compared up to kWordPatternBytes past its
    // column, and the line has at least nine bytes before its line feed.
    static_assert(kUsualWordColumn + kWordPatternBytes - 9 <= kScanPadding);

    // `timeSeparator` lets the scanner read the usual "[hh:mm:ss" itself.
    LineScanner(std::int64_t firstLineIndex, std::uint64_t firstOffset, Sink& sink, char timeSeparator = ':',
                MarkFunction mark = ChosenMarkFunction());

    // Scans the next chunk of the file. Returns false when the sink stopped.
    // `marks`, when given, are the chunk's marks from `data` on, made by this
    // scanner's mark function, and `sorted` its lines sorted with this
    // scanner's time separator; otherwise the scanner makes them.
    bool Scan(const unsigned char* data, std::size_t size, const BlockMarks* marks = nullptr,
              const SortedChunk* sorted = nullptr);
    // Ends the file: the text after the last line end forms the last line.
    bool Finish();

    std::int64_t NextLineIndex() const { return lineIndex_; }

private:
    enum class Usual { No, Emitted, Stopped };

    // The file offset of a byte of the chunk: kept as the offset the
    // chunk's address would have, so one addition gives it.
    std::uint64_t OffsetOf(const unsigned char* q) const {
        return offsetOfAddressZero_ + reinterpret_cast<std::uintptr_t>(q);
    }
    bool EmitAssembled();
    bool EmitFast(const unsigned char* begin, const unsigned char* end, unsigned flags);
    const unsigned char* ContinueEarlierLine(const unsigned char* p, const unsigned char* end);
    bool EmitSorted(const SortedChunk& sorted, const unsigned char* end);
    Usual HeaderLine(const unsigned char* line, const unsigned char* lineFeed);
    const unsigned char* GeneralLines(const unsigned char* p, const unsigned char* stop, const unsigned char* end);

    Sink& sink_;
    unsigned char timeSeparator_;
    MarkFunction mark_;
    LineAssembler assembler_;
    std::int64_t lineIndex_;
    std::uint64_t streamOffset_;  // file offset of the next chunk's first byte
    std::uint64_t lineOffset_;    // file offset of the current line's first byte
    bool inLine_ = false;         // part of the current line went to the assembler
    bool afterCarriageReturn_ = false;
    std::uint64_t offsetOfAddressZero_ = 0;  // file offset less address, in the chunk being scanned
    // The chunk's marks and sorted lines, when the caller did not make them.
    std::vector<BlockMarks> marks_;
    SortedChunk sorted_;
};

template <class Sink>
LineScanner<Sink>::LineScanner(std::int64_t firstLineIndex, std::uint64_t firstOffset, Sink& sink, char timeSeparator,
                               MarkFunction mark)
    : sink_(sink),
      timeSeparator_(static_cast<unsigned char>(timeSeparator)),
      mark_(mark),
      lineIndex_(firstLineIndex),
      streamOffset_(firstOffset),
      lineOffset_(firstOffset) {}

template <class Sink>
inline bool LineScanner<Sink>::EmitAssembled() {
    LineFacts facts;
    assembler_.Finish(facts);
    return sink_.OnLine(lineIndex_++, lineOffset_, facts);
}

template <class Sink>
inline bool LineScanner<Sink>::EmitFast(const unsigned char* begin, const unsigned char* end, unsigned flags) {
    while (begin < end && scan_detail::IsBlank(*begin)) ++begin;
    while (end > begin && scan_detail::IsBlank(end[-1])) --end;
    LineFacts facts;
    facts.header = (flags & scan_detail::kHeaderFlag) != 0;
    facts.words = flags & ~scan_detail::kHeaderFlag;
    const std::size_t n = static_cast<std::size_t>(end - begin);
    if (n >= 9 && begin[0] == '[') {
        // "[hh:mm:ss": digits and separators are ASCII, so bytes 1 to 8 are
        // characters 2 to 9.
        const int seconds = ClockTextSeconds(begin + 1, timeSeparator_);
        if (seconds != kNotClockText) {
            if (seconds >= 0 && !facts.header && (facts.words & (facts.words - 1)) == 0) {
                // The line may have come in pieces: its address counts from offset 0.
                const TimedLine line{ClockKeyAt(begin + 1), static_cast<std::uintptr_t>(lineOffset_), facts.words};
                return sink_.OnTimedLines(lineIndex_++, {&line, 1}, 0);
            }
            facts.bracketed = true;
            facts.timeSeconds = seconds;
            if (facts.header) scan_detail::ExtractUnits(begin, n, 24, 10, facts.dateText);
            return sink_.OnLine(lineIndex_++, lineOffset_, facts);
        }
    }
    FactsFromTrimmed(begin, n, facts);
    return sink_.OnLine(lineIndex_++, lineOffset_, facts);
}

// The rest of a line end or of a line begun in an earlier chunk. Returns
// where the chunk's own lines begin, `end` when nothing of it is left, null
// when the sink stopped.
template <class Sink>
inline const unsigned char* LineScanner<Sink>::ContinueEarlierLine(const unsigned char* p, const unsigned char* end) {
    if (afterCarriageReturn_) {
        while (p < end && *p == 0) ++p;
        if (p == end) return end;
        if (*p == '\n') ++p;
        afterCarriageReturn_ = false;
        lineOffset_ = OffsetOf(p);
    }
    if (inLine_) {
        const unsigned char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r') ++lineEnd;
        assembler_.Feed(p, static_cast<std::size_t>(lineEnd - p));
        if (lineEnd == end) return end;
        inLine_ = false;
        if (!EmitAssembled()) return nullptr;
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            while (p < end && *p == 0) ++p;
            if (p == end) {
                afterCarriageReturn_ = true;
                return end;
            }
            if (*p == '\n') ++p;
        }
        lineOffset_ = OffsetOf(p);
    }
    return p;
}

// A task header: the line begins with the marker, and the marker's own
// notable bytes are the line's only ones, so it holds no word, zero byte or
// lone CR. Usual::No, having emitted nothing, when it does not begin so.
template <class Sink>
inline typename LineScanner<Sink>::Usual LineScanner<Sink>::HeaderLine(const unsigned char* line,
                                                                       const unsigned char* lineFeed) {
    const std::size_t n = static_cast<std::size_t>(lineFeed - line);
    if (n < kHeaderMarker.size() || std::memcmp(line, kHeaderMarker.data(), kHeaderMarker.size()) != 0)
        return Usual::No;
    lineOffset_ = OffsetOf(line);
    return EmitFast(line, lineFeed, scan_detail::kHeaderFlag) ? Usual::Emitted : Usual::Stopped;
}

// The lines that end in [p, stop), read byte by byte; `p` is where a line
// begins. Returns where the next line begins (`end` after a CR at the end of
// the chunk), or null when the sink stopped.
template <class Sink>
inline const unsigned char* LineScanner<Sink>::GeneralLines(const unsigned char* p, const unsigned char* stop,
                                                            const unsigned char* end) {
    const unsigned char* lineStart = p;
    unsigned flags = 0;
    bool hasZero = false;
    for (const unsigned char* q = p; q < stop; ++q) {
        const unsigned char c = *q;
        if (c > '-' && c != scan_detail::kWordLeadByte) continue;
        if (c == '\n' || c == '\r') {
            bool more = true;
            if (hasZero || lineOffset_ == 0) {
                // Zero bytes, or a possible byte-order mark: the assembler.
                assembler_.Reset(lineOffset_ == 0 && lineIndex_ == 0);
                assembler_.Feed(lineStart, static_cast<std::size_t>(q - lineStart));
                more = EmitAssembled();
            } else {
                more = EmitFast(lineStart, q, flags);
            }
            if (!more) return nullptr;
            const unsigned char* next = q + 1;
            if (c == '\r') {
                while (next < stop && *next == 0) ++next;
                if (next == end) {
                    afterCarriageReturn_ = true;
                    return end;
                }
                if (*next == '\n') ++next;
            }
            lineStart = next;
            lineOffset_ = OffsetOf(next);
            q = next - 1;
            flags = 0;
            hasZero = false;
        } else if (c == 0) {
            hasZero = true;
        } else if (c == scan_detail::kWordLeadByte) {
            flags |= scan_detail::WordStartingAt(q, end);
        } else if (c == '-' && !(flags & scan_detail::kHeaderFlag) && scan_detail::Matches(q, end, kHeaderMarker)) {
            flags |= scan_detail::kHeaderFlag;
        }
    }
    return lineStart;
}

// Hands the sorted lines over: each run of usual lines at once, each other
// line by the general rules.
template <class Sink>
inline bool LineScanner<Sink>::EmitSorted(const SortedChunk& sorted, const unsigned char* end) {
    const TimedLine* const lines = sorted.lines.data();
    std::size_t from = 0;
    for (std::size_t g = 0; g <= sorted.generalCount; ++g) {
        const std::size_t general = g < sorted.generalCount ? sorted.general[g] : sorted.lineCount;
        if (general > from) {
            const std::int64_t first = lineIndex_;
            lineIndex_ += static_cast<std::int64_t>(general - from);
            if (!sink_.OnTimedLines(first, {lines + from, general - from}, offsetOfAddressZero_)) return false;
        }
        if (general == sorted.lineCount) break;
        // Each sorted line ends with a line feed before the next one.
        const auto* const line = reinterpret_cast<const unsigned char*>(lines[general].address);
        const unsigned char* const lineFeed =
            (general + 1 < sorted.lineCount ? reinterpret_cast<const unsigned char*>(lines[general + 1].address)
                                            : sorted.nextLine) -
            1;
        Usual read = Usual::No;
        if (*line == '-' && (lines[general].words & kManyNotables) == scan_detail::kHeaderMarkerNotables)
            read = HeaderLine(line, lineFeed);
        if (read == Usual::Stopped) return false;
        if (read == Usual::No) {
            lineOffset_ = OffsetOf(line);
            if (!GeneralLines(line, lineFeed + 1, end)) return false;
        }
        from = general + 1;
    }
    return true;
}

template <class Sink>
inline bool LineScanner<Sink>::Scan(const unsigned char* data, std::size_t size, const BlockMarks* marks,
                                    const SortedChunk* sorted) {
    if (!sorted) {
        if (!marks) {
            marks_.resize((size + kBlockBytes - 1) / kBlockBytes);
            mark_(data, size, marks_.data());
            marks = marks_.data();
        }
        SortChunk(data, size, marks, static_cast<char>(timeSeparator_), sorted_);
        sorted = &sorted_;
    }
    const unsigned char* const end = data + size;
    // Unsigned arithmetic wraps, so the sum gives the offset back.
    offsetOfAddressZero_ = streamOffset_ - reinterpret_cast<std::uintptr_t>(data);
    streamOffset_ += size;

    const unsigned char* p = ContinueEarlierLine(data, end);
    if (!p) return false;
    if (p == end) return true;
    if (sorted->firstLine < end) {
        // The lines up to the first line feed, then the sorted ones.
        p = GeneralLines(p, sorted->firstLine, end);
        if (!p) return false;
        if (!EmitSorted(*sorted, end)) return false;
        p = sorted->nextLine;
        lineOffset_ = OffsetOf(p);
    }
    // The lines ended by a lone CR after the last line feed, then the start
    // of the unfinished last line.
    p = GeneralLines(p, end, end);
    if (!p) return false;
    if (p < end) {
        assembler_.Reset(lineOffset_ == 0 && lineIndex_ == 0);
        assembler_.Feed(p, static_cast<std::size_t>(end - p));
        inLine_ = true;
    }
    return true;
}

template <class Sink>
inline bool LineScanner<Sink>::Finish() {
    if (!inLine_) return true;
    inLine_ = false;
    if (assembler_.Empty()) return true;
    return EmitAssembled();
}

}  // namespace marlox
