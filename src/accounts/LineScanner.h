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
#include <string>
#include <string_view>
#include <vector>

#include "accounts/ActionKinds.h"
#include "accounts/ClockText.h"
#include "accounts/LineMarks.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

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
    // The common line, handed over without building LineFacts: bracketed
    // with a "hh:mm:ss" that names a time of day (`time` is its key, with the
    // scanner's separator), no header, and at most one word: `words` is its
    // WordBit or 0. A line with more words comes to OnLine.
    virtual bool OnTimedLine(std::int64_t lineIndex, std::uint64_t offset, ClockKey time, unsigned words) = 0;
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
using mark_detail::kWordSecondBytes;

// All words begin with the same lead byte, where the general path looks closer.
inline constexpr unsigned char kWordLeadByte = ByteOf(kActionKinds[0].logWord, 0);

// Where the usual line "[hh:mm:ss] " has its first word.
inline constexpr std::size_t kUsualWordColumn = 11;
inline constexpr std::size_t kWordPatternBytes = 32;

// A word as four 8-byte numbers, and the bytes past its end.
struct alignas(16) WordPattern {
    std::uint64_t bytes[4] = {};
    std::uint64_t ignored[4] = {};
};

constexpr std::uint64_t ByteInWord(unsigned char c, std::size_t i) {
    const std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
    return static_cast<std::uint64_t>(c) << shift;
}

inline constexpr std::array<WordPattern, kActionKindCount> kWordPatterns = [] {
    std::array<WordPattern, kActionKindCount> patterns{};
    for (const ActionKindInfo& kind : kActionKinds) {
        WordPattern& pattern = patterns[IndexOf(kind.kind)];
        for (std::uint64_t& ignored : pattern.ignored) ignored = ~std::uint64_t{0};
        for (std::size_t i = 0; i < kind.logWord.size(); ++i) {
            pattern.bytes[i / 8] |= ByteInWord(ByteOf(kind.logWord, i), i % 8);
            pattern.ignored[i / 8] &= ~ByteInWord(0xFF, i % 8);
        }
    }
    return patterns;
}();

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

// `mask` is not 0.
inline std::size_t LowestBit(std::uint64_t mask) {
    return static_cast<unsigned>(std::countr_zero(mask));  // 0 to 63: no sign to extend
}

// The bit of a block's mask for the byte at `position` from the block's
// start; none when it stands outside the block.
inline std::uint64_t BitAt(std::ptrdiff_t position) {
    return static_cast<std::size_t>(position) < 64 ? std::uint64_t{1} << position : 0;
}

// Asks for the cache line `ahead` bytes after `p` before it is read. Only a
// hint: an address past the data does no harm, and no pointer is formed to it.
inline void PrefetchForReading(const unsigned char* p, std::size_t ahead) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(p) + ahead));
#else
    (void)p;
    (void)ahead;
#endif
}

// What WordAtUsualPlace gives when the byte after `q` is no word's second
// byte but another notable byte: a zero byte, a dash or a lone CR.
inline constexpr unsigned kNoWordThere = ~0u;

// Which kind's word a second byte may belong to: its index plus one, or 0.
inline constexpr std::array<unsigned char, 256> kKindBySecondByte = [] {
    std::array<unsigned char, 256> kinds{};
    for (const ActionKindInfo& kind : kActionKinds)
        kinds[ByteOf(kind.logWord, 1)] = static_cast<unsigned char>(IndexOf(kind.kind) + 1);
    return kinds;
}();

// The patterns and answers by kKindBySecondByte; slot 0 stands for no kind.
inline constexpr std::array<WordPattern, kActionKindCount + 1> kPatternBySlot = [] {
    std::array<WordPattern, kActionKindCount + 1> patterns{};
    for (std::size_t i = 0; i < kActionKindCount; ++i) patterns[i + 1] = kWordPatterns[i];
    return patterns;
}();
inline constexpr std::array<unsigned, kActionKindCount + 1> kWordBitBySlot = [] {
    std::array<unsigned, kActionKindCount + 1> bits{};
    bits[0] = kNoWordThere;
    for (const ActionKindInfo& kind : kActionKinds) bits[IndexOf(kind.kind) + 1] = WordBit(kind.kind);
    return bits;
}();

// The WordBit of the log word that begins at `q`, a line's usual word column
// with kWordPatternBytes readable bytes; 0 when none does. The same steps
// whichever kind the line names: a branch on the kind would be guessed
// wrong as often as the kinds take turns.
inline unsigned WordAtUsualPlace(const unsigned char* q) {
    const std::size_t slot = kKindBySecondByte[q[1]];
    const WordPattern& pattern = kPatternBySlot[slot];
#if defined(__SSE2__) || defined(_M_X64)
    // Sixteen bytes at a time; a byte past the word counts as equal.
    const auto same = [&](std::size_t half) {
        const auto* have = reinterpret_cast<const __m128i*>(q) + half;
        const auto* want = reinterpret_cast<const __m128i*>(pattern.bytes) + half;
        const auto* ignored = reinterpret_cast<const __m128i*>(pattern.ignored) + half;
        return _mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(have), _mm_loadu_si128(want)), _mm_loadu_si128(ignored));
    };
    const bool match = _mm_movemask_epi8(_mm_and_si128(same(0), same(1))) == 0xFFFF;
#else
    std::uint64_t differ = 0;
    for (std::size_t i = 0; i < kWordPatternBytes / 8; ++i) {
        std::uint64_t have = 0;
        std::memcpy(&have, q + 8 * i, 8);
        differ |= (have ^ pattern.bytes[i]) & ~pattern.ignored[i];
    }
    const bool match = differ == 0;
#endif
    return match || slot == 0 ? kWordBitBySlot[slot] : 0;
}

}  // namespace scan_detail

// Splits a stream of chunks into lines. The chunk buffer passed to Scan must
// have kScanPadding readable bytes after its end. A template over the sink so
// the per-line calls are direct.
//
// Two paths: a first pass marks the line feeds and notable bytes of a
// stretch (see LineMarks.h); a line of the usual form "[hh:mm:ss] word..."
// whose notable bytes allow no other reading is settled from its first bytes,
// and every other line is read byte by byte by the general rules.
template <class Sink>
class LineScanner {
public:
    static constexpr std::size_t kScanPadding = kMarkReadAhead;
    // A usual line's word is compared up to kWordPatternBytes past its
    // column, and the line has at least nine bytes before its line feed.
    static_assert(scan_detail::kUsualWordColumn + scan_detail::kWordPatternBytes - 9 <= kScanPadding);
    // Bytes marked at a time: few enough to stay in the first-level cache
    // while their lines are read.
    static constexpr std::size_t kStretchBytes = 16 * 1024;
    // How far ahead of the line being read its bytes are asked for: about a
    // dozen lines, the time the reading thread's cache takes to hand them over.
    static constexpr std::size_t kPrefetchBytes = 1024;

    // `timeSeparator` lets the scanner read the usual "[hh:mm:ss" itself.
    LineScanner(std::int64_t firstLineIndex, std::uint64_t firstOffset, Sink& sink, char timeSeparator = ':',
                MarkFunction mark = ChosenMarkFunction());

    // Scans the next chunk of the file. Returns false when the sink stopped.
    // `marks`, when given, are the chunk's marks from `data` on, made by this
    // scanner's mark function, and the scanner's to change; otherwise the
    // scanner makes them.
    bool Scan(const unsigned char* data, std::size_t size, BlockMarks* marks = nullptr);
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
    const unsigned char* ScanStretches(const unsigned char* p, const unsigned char* end);
    Usual UsualLine(const unsigned char* line, bool wordAtUsualPlace);
    Usual HeaderLine(const unsigned char* line, const unsigned char* lineFeed);
    static constexpr std::uint64_t kManyNotable = ~std::uint64_t{0};
    const unsigned char* GeneralLines(const unsigned char* p, const unsigned char* stop, const unsigned char* end);

    Sink& sink_;
    unsigned char timeSeparator_;
    ClockKeyReader clockReader_;
    // What opens a usual line: '['; none with a line feed for the time
    // separator, where a clock text could reach past its line's end.
    unsigned usualOpening_;
    MarkFunction mark_;
    LineAssembler assembler_;
    std::int64_t lineIndex_;
    std::uint64_t streamOffset_;  // file offset of the next chunk's first byte
    std::uint64_t lineOffset_;    // file offset of the current line's first byte
    bool inLine_ = false;         // part of the current line went to the assembler
    bool afterCarriageReturn_ = false;
    std::uint64_t offsetOfAddressZero_ = 0;  // file offset less address, in the chunk being scanned
    // The chunk being scanned; its blocks are counted from its first byte.
    const unsigned char* chunk_ = nullptr;
    BlockMarks* chunkMarks_ = nullptr;  // the caller's, when it made them
    std::vector<BlockMarks> marks_;     // of one stretch, otherwise
};

template <class Sink>
LineScanner<Sink>::LineScanner(std::int64_t firstLineIndex, std::uint64_t firstOffset, Sink& sink, char timeSeparator,
                               MarkFunction mark)
    : sink_(sink),
      timeSeparator_(static_cast<unsigned char>(timeSeparator)),
      clockReader_(timeSeparator_),
      usualOpening_(timeSeparator_ == '\n' ? 0x100 : '['),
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
            if (seconds >= 0 && !facts.header && (facts.words & (facts.words - 1)) == 0)
                return sink_.OnTimedLine(lineIndex_++, lineOffset_, ClockKeyAt(begin + 1), facts.words);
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

// The usual line: "[hh:mm:ss" with a time of day, no header, and no word but
// perhaps one right after the time. Usual::No, having emitted nothing, when
// the line is of another form.
template <class Sink>
inline typename LineScanner<Sink>::Usual LineScanner<Sink>::UsualLine(const unsigned char* line,
                                                                      bool wordAtUsualPlace) {
    // A line feed is no digit or separator, so a line too short for the
    // clock text fails the clock test; the bytes after it are readable.
    if (line[0] != usualOpening_) return Usual::No;
    ClockKey time = 0;
    if (!clockReader_.Read(line + 1, time)) return Usual::No;
    unsigned words = 0;
    if (wordAtUsualPlace) {
        words = scan_detail::WordAtUsualPlace(line + scan_detail::kUsualWordColumn);
        if (words == scan_detail::kNoWordThere) return Usual::No;
    }
    return sink_.OnTimedLine(lineIndex_++, OffsetOf(line), time, words) ? Usual::Emitted : Usual::Stopped;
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

// The lines of [p, end) that end with a line feed, a stretch at a time; `p`
// is where a line begins. Returns where the line after the last line feed
// begins, or null when the sink stopped.
template <class Sink>
inline const unsigned char* LineScanner<Sink>::ScanStretches(const unsigned char* p, const unsigned char* end) {
    constexpr std::size_t kStretchBlocks = kStretchBytes / kBlockBytes;
    static_assert(kStretchBytes % kBlockBytes == 0);
    const std::size_t firstBlock = static_cast<std::size_t>(p - chunk_) / kBlockBytes;
    const std::size_t endBlock = (static_cast<std::size_t>(end - chunk_) + kBlockBytes - 1) / kBlockBytes;
    if (!chunkMarks_ && marks_.size() < kStretchBlocks) marks_.resize(kStretchBlocks);
    using scan_detail::BitAt;
    using scan_detail::kUsualWordColumn;
    const unsigned char* line = p;
    // The current line's notable bytes in an earlier block, as that block's
    // bits; kManyNotable when they stand in more than one block, or for the
    // first line of the file, which may begin with a byte-order mark: the
    // general rules read such a line.
    std::uint64_t carried = lineOffset_ == 0 ? kManyNotable : 0;
    const unsigned char* carriedBlock = p;
    for (std::size_t first = firstBlock; first < endBlock; first += kStretchBlocks) {
        const unsigned char* const stretch = chunk_ + first * kBlockBytes;
        const std::size_t count = std::min(kStretchBlocks, endBlock - first);
        BlockMarks* const marks = chunkMarks_ ? chunkMarks_ + first : marks_.data();
        if (!chunkMarks_)
            mark_(stretch, std::min(count * kBlockBytes, static_cast<std::size_t>(end - stretch)), marks_.data());
        if (first == firstBlock) {
            // The bits of the bytes before `p` belong to lines already read.
            const std::uint64_t from = ~std::uint64_t{0} << (static_cast<std::size_t>(p - stretch) % kBlockBytes);
            marks[0].lineFeeds &= from;
            marks[0].notable &= from;
        }
        for (std::size_t b = 0; b < count; ++b) {
            const unsigned char* const block = stretch + b * kBlockBytes;
            scan_detail::PrefetchForReading(block, kPrefetchBytes);
            std::uint64_t notable = marks[b].notable;
            const bool lineEnds = marks[b].lineFeeds != 0;
            for (std::uint64_t lineFeeds = marks[b].lineFeeds; lineFeeds != 0; lineFeeds &= lineFeeds - 1) {
                const unsigned char* const at = block + scan_detail::LowestBit(lineFeeds);
                // The line's notable bytes in this block: those before its line feed.
                const std::uint64_t mine = notable & ((lineFeeds & (~lineFeeds + 1)) - 1);
                notable ^= mine;
                Usual usual = Usual::No;
                if ((carried | mine) == 0) {
                    usual = UsualLine(line, false);
                } else {
                    const std::ptrdiff_t wordPlace = line + kUsualWordColumn + 1 - block;
                    if (carried == 0 ? mine == BitAt(wordPlace)
                                     : mine == 0 && carried == BitAt(line + kUsualWordColumn + 1 - carriedBlock)) {
                        usual = UsualLine(line, true);
                    } else if (*line == '-' && carried != kManyNotable &&
                               static_cast<std::size_t>(std::popcount(carried) + std::popcount(mine)) ==
                                   scan_detail::kHeaderMarkerNotables &&
                               (carried != 0 ? carriedBlock + scan_detail::LowestBit(carried)
                                             : block + scan_detail::LowestBit(mine)) == line) {
                        usual = HeaderLine(line, at);
                    }
                }
                if (usual == Usual::Stopped) return nullptr;
                if (usual == Usual::No) {
                    lineOffset_ = OffsetOf(line);
                    if (!GeneralLines(line, at + 1, end)) return nullptr;
                }
                line = at + 1;
                carried = 0;
            }
            // What is left belongs to the line that goes on in the next block.
            if (lineEnds || carried == 0) {
                carried = notable;
                carriedBlock = block;
            } else if (notable != 0) {
                carried = kManyNotable;
            }
        }
    }
    lineOffset_ = OffsetOf(line);
    return line;
}

template <class Sink>
inline bool LineScanner<Sink>::Scan(const unsigned char* data, std::size_t size, BlockMarks* marks) {
    const unsigned char* const end = data + size;
    chunk_ = data;
    chunkMarks_ = marks;
    // Unsigned arithmetic wraps, so the sum gives the offset back.
    offsetOfAddressZero_ = streamOffset_ - reinterpret_cast<std::uintptr_t>(data);
    streamOffset_ += size;

    const unsigned char* p = ContinueEarlierLine(data, end);
    if (!p) return false;
    if (p == end) return true;
    p = ScanStretches(p, end);
    if (!p) return false;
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
