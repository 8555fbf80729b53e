#include "accounts/UsualLines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "accounts/LineScanner.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace marlox {

namespace {

using mark_detail::ByteOf;

// A word as four 8-byte numbers, the bytes past its end, and what a line
// with it at the usual place gives.
struct alignas(16) WordPattern {
    std::uint64_t bytes[4] = {};
    std::uint64_t ignored[4] = {~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}, ~std::uint64_t{0}};
    unsigned words = 0;
};
static_assert(sizeof(WordPattern::bytes) == kWordPatternBytes);

constexpr std::uint64_t ByteInWord(unsigned char c, std::size_t i) {
    const std::size_t shift = std::endian::native == std::endian::little ? 8 * i : 8 * (7 - i);
    return static_cast<std::uint64_t>(c) << shift;
}

// What the byte after a usual line's word column tells: slot 0 for a byte
// that is not notable (no word there), a kind's index plus one for its
// word's second byte, and kOtherSlot for any other notable byte or a CR,
// whose line the general rules read.
constexpr std::size_t kOtherSlot = kActionKindCount + 1;

// The patterns by slot, and the slot of each byte; the patterns of the
// slots without a word ignore every byte, so they always match.
struct WordTables {
    std::array<WordPattern, kOtherSlot + 1> patterns{};
    std::array<unsigned char, 256> slotBySecondByte{};
};

constexpr WordTables kWordTables = [] {
    WordTables tables;
    for (const ActionKindInfo& kind : kActionKinds) {
        WordPattern& pattern = tables.patterns[IndexOf(kind.kind) + 1];
        for (std::size_t i = 0; i < kind.logWord.size(); ++i) {
            pattern.bytes[i / 8] |= ByteInWord(ByteOf(kind.logWord, i), i % 8);
            pattern.ignored[i / 8] &= ~ByteInWord(0xFF, i % 8);
        }
        pattern.words = WordBit(kind.kind);
    }
    tables.patterns[kOtherSlot].words = kGeneralLine;
    for (const unsigned char c : mark_detail::kNotableBytes) tables.slotBySecondByte[c] = kOtherSlot;
    tables.slotBySecondByte['\r'] = kOtherSlot;
    for (const ActionKindInfo& kind : kActionKinds)
        tables.slotBySecondByte[ByteOf(kind.logWord, 1)] = static_cast<unsigned char>(IndexOf(kind.kind) + 1);
    return tables;
}();

// The WordBit of the log word that begins at `q`, a line's usual word column
// with kWordPatternBytes readable bytes; 0 when none does, kGeneralLine when
// the byte after `q` asks for the general rules. The same steps whichever
// kind the line names, and no branch: the kinds take turns too often for a
// guess.
// The pattern of each second byte, so that finding it takes one load.
const std::array<const WordPattern*, 256> kPatternBySecondByte = [] {
    std::array<const WordPattern*, 256> patterns{};
    for (std::size_t c = 0; c < patterns.size(); ++c)
        patterns[c] = &kWordTables.patterns[kWordTables.slotBySecondByte[c]];
    return patterns;
}();

inline unsigned WordAtUsualPlace(const unsigned char* q) {
    const WordPattern& pattern = *kPatternBySecondByte[q[1]];
#if defined(__SSE2__) || defined(_M_X64)
    // Sixteen bytes at a time; a byte past the word counts as equal.
    const auto same = [&](std::size_t half) {
        const auto* have = reinterpret_cast<const __m128i*>(q) + half;
        const auto* want = reinterpret_cast<const __m128i*>(pattern.bytes) + half;
        const auto* ignored = reinterpret_cast<const __m128i*>(pattern.ignored) + half;
        return _mm_or_si128(_mm_cmpeq_epi8(_mm_loadu_si128(have), _mm_load_si128(want)), _mm_load_si128(ignored));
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
    // A mask, not a branch: whether the word matches is no better guessed.
    return pattern.words & (0u - static_cast<unsigned>(match));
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

// The word place of a line, the second byte of a word right after its time,
// stands this many bytes after the line feed before the line.
constexpr std::size_t kWordPlaceAfterLineFeed = kUsualWordColumn + 2;

inline std::uint64_t BitAt(std::ptrdiff_t position) {
    return static_cast<std::size_t>(position) < kBlockBytes ? std::uint64_t{1} << position : 0;
}

inline unsigned AddNotables(unsigned count, std::uint64_t bits) {
    return std::min<unsigned>(count + static_cast<unsigned>(std::popcount(bits)), kManyNotables);
}

// The clock tests the sort is built with: the common separator's, whose
// key of midnight the compiler folds into the code, any other's, and none
// for a line feed as the separator, with which no line is of the usual form
// (its clock text would reach past the line's end).
struct ColonClock {
    static constexpr ClockKeyReader kReader{':'};
    bool Read(const unsigned char* t, ClockKey& key) const { return kReader.Read(t, key); }
};
struct NoClock {
    bool Read(const unsigned char*, ClockKey&) const { return false; }
};

// The usual line: "[hh:mm:ss" with a time of day and perhaps a word right
// after it; false when the line is of another form. A word's test that asks
// for the general rules leaves kGeneralLine in `out.words`.
template <class Clock>
inline bool ReadUsual(const Clock& clock, const unsigned char* line, const unsigned char* lineFeed, TimedLine& out) {
    // A line feed is no digit or separator, so a line too short for the
    // clock text fails the clock test; the bytes after it are readable.
    if (line[0] != '[' || !clock.Read(line + 1, out.time)) return false;
    out.words = lineFeed > line + kUsualWordColumn + 1 ? WordAtUsualPlace(line + kUsualWordColumn) : 0;
    return true;
}

// Where a sort goes on.
struct SortState {
    const unsigned char* line = nullptr;  // where the next line begins
    // The current line's notable bytes in earlier blocks, other than its
    // word's; kManyNotables for a line the general rules must read.
    unsigned carried = 0;
    // The word places in the next block of the lines begun in the last one.
    std::uint64_t nextWordPlaces = 0;
};

// Where sorted lines go: one TimedLine per line feed into `lines`, and the
// place of each line for the general rules into `general`; both hold `room`,
// at least kBlockBytes. `lines` is the `placeOfFirst`th of the chunk.
struct Output {
    TimedLine* lines;
    std::uint32_t* general;
    std::size_t placeOfFirst;
    std::size_t room;
};

struct Sorted {
    std::size_t blocks = 0;   // read
    std::size_t lines = 0;    // written
    std::size_t general = 0;  // of them for the general rules
};

// How far ahead of the line being read its bytes are asked for: about a
// dozen lines, the time the reading thread's cache takes to hand them over.
constexpr std::size_t kPrefetchBytes = 1024;

// Sorts the lines that end in the next blocks, as many as the output has
// room for. Each line's notable bytes, but the one at its word place, which
// the word's test reads, tell whether its first bytes settle it: none may
// stand elsewhere. A line too short to hold its word place has it in the
// line after, which the general rules read then.
template <class Clock>
Sorted SortLines(const Clock clock, SortState& state, const unsigned char* block, const BlockMarks* marks,
                 std::size_t blocks, const Output& output) {
    TimedLine* const out = output.lines;
    const std::size_t room = output.room;
    std::uint32_t* general = output.general;
    const unsigned char* line = state.line;
    unsigned carried = state.carried;
    std::uint64_t nextWordPlaces = state.nextWordPlaces;
    TimedLine* next = out;
    // A block holds kBlockBytes lines at most.
    const BlockMarks* mark = marks;
    const BlockMarks* const marksEnd = marks + std::min(blocks, room / kBlockBytes);
    block -= kBlockBytes;
    std::uint64_t left = 0;     // the line feeds of `block` not yet read
    std::uint64_t notable = 0;  // its notable bytes after the last line read, but those at word places
    // One line at a time; a block without line feeds takes one more step.
    for (;;) {
        while (left == 0) {
            // What is left belongs to the line that goes on in the next block.
            if (notable != 0) carried = AddNotables(carried, notable);
            if (mark == marksEnd) {
                state = {line, carried, nextWordPlaces};
                return {static_cast<std::size_t>(mark - marks), static_cast<std::size_t>(next - out),
                        static_cast<std::size_t>(general - output.general)};
            }
            block += kBlockBytes;
            PrefetchForReading(block, kPrefetchBytes);
            left = mark->lineFeeds;
            const std::uint64_t wordPlaces = left << kWordPlaceAfterLineFeed | nextWordPlaces;
            nextWordPlaces = left >> (kBlockBytes - kWordPlaceAfterLineFeed);
            notable = mark->notable & ~wordPlaces;
            ++mark;
        }
        const unsigned char* const at = block + static_cast<std::uint32_t>(std::countr_zero(left));
        // The line's notable bytes in this block: those up to its line feed,
        // which is not one.
        const std::uint64_t mine = notable & (left ^ (left - 1));
        notable ^= mine;
        left &= left - 1;
        TimedLine& sorted = *next++;
        sorted.address = reinterpret_cast<std::uintptr_t>(line);
        if ((carried | mine) != 0 || !ReadUsual(clock, line, at, sorted)) {
            sorted.words = kGeneralLine | AddNotables(carried, mine);
            *general++ = static_cast<std::uint32_t>(output.placeOfFirst + static_cast<std::size_t>(&sorted - out));
        } else if (sorted.words == kGeneralLine) {
            *general++ = static_cast<std::uint32_t>(output.placeOfFirst + static_cast<std::size_t>(&sorted - out));
        }
        carried = at < line + kWordPlaceAfterLineFeed - 1 ? kManyNotables : 0;
        line = at + 1;
    }
}

// Sorts the lines of a chunk from its first line on, a run of blocks at a
// time, growing the output as it fills.
class UsualLineSorter {
public:
    UsualLineSorter(char timeSeparator, SortedChunk& out)
        : separator_(static_cast<unsigned char>(timeSeparator)), clock_(separator_), out_(out) {}

    void SortFrom(const unsigned char* line, const unsigned char* data, const BlockMarks* marks, std::size_t blocks) {
        const std::size_t first = static_cast<std::size_t>(line - data) / kBlockBytes;
        const unsigned char* const block = data + first * kBlockBytes;
        // The first line's word place, when it stands in its block; one in
        // the next is taken for any notable byte, which only costs the line
        // the general rules.
        SortState state{line, 0, BitAt(line + kWordPlaceAfterLineFeed - 1 - block)};
        // The bits of the first block's bytes before the line are not its.
        const std::uint64_t from = ~std::uint64_t{0} << (static_cast<std::size_t>(line - block));
        const BlockMarks firstMarks{marks[first].lineFeeds & from, marks[first].notable & from};
        SortBlocks(state, block, &firstMarks, 1);
        SortBlocks(state, block + kBlockBytes, marks + first + 1, blocks - first - 1);
        out_.nextLine = state.line;
    }

private:
    void SortBlocks(SortState& state, const unsigned char* block, const BlockMarks* marks, std::size_t blocks) {
        while (blocks != 0) {
            Output output = Room();
            const Sorted sorted = separator_ == ':'    ? SortLines(ColonClock{}, state, block, marks, blocks, output)
                                  : separator_ == '\n' ? SortLines(NoClock{}, state, block, marks, blocks, output)
                                                       : SortLines(clock_, state, block, marks, blocks, output);
            out_.lineCount += sorted.lines;
            out_.generalCount += sorted.general;
            block += sorted.blocks * kBlockBytes;
            marks += sorted.blocks;
            blocks -= sorted.blocks;
        }
    }

    // Room for at least one more block's lines after those written.
    Output Room() {
        if (out_.lines.size() - out_.lineCount < kBlockBytes) {
            const std::size_t size = std::max(2 * out_.lines.size(), out_.lineCount + 16 * kBlockBytes);
            out_.lines.resize(size);
            out_.general.resize(size);
        }
        return {out_.lines.data() + out_.lineCount, out_.general.data() + out_.generalCount, out_.lineCount,
                out_.lines.size() - out_.lineCount};
    }

    unsigned char separator_;
    ClockKeyReader clock_;
    SortedChunk& out_;
};

}  // namespace

void SortChunk(const unsigned char* data, std::size_t size, const BlockMarks* marks, char timeSeparator,
               SortedChunk& out) {
    const unsigned char* const end = data + size;
    out.lineCount = 0;
    out.generalCount = 0;
    out.firstLine = out.nextLine = end;
    const std::size_t blocks = (size + kBlockBytes - 1) / kBlockBytes;
    for (std::size_t b = 0; b < blocks; ++b) {
        if (marks[b].lineFeeds == 0) continue;
        out.firstLine = data + b * kBlockBytes + static_cast<std::size_t>(std::countr_zero(marks[b].lineFeeds)) + 1;
        break;
    }
    if (out.firstLine == end) return;
    UsualLineSorter(timeSeparator, out).SortFrom(out.firstLine, data, marks, blocks);
}

}  // namespace marlox
