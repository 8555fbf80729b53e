#pragma once
// The first reading of the lines of a marked chunk of log (see
// LineMarks.h). Nearly every line has the usual form "[hh:mm:ss] word...":
// such a line is settled from its first bytes, and every other line is left
// to the general rules. Sorting a chunk apart from counting its lines lets
// the thread that read the chunk sort it while its bytes are in that
// thread's cache, and keeps each loop small enough for its state to stay in
// registers.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "accounts/ClockText.h"
#include "accounts/LineMarks.h"

namespace marlox {

// A common line, handed over without building LineFacts: bracketed with a
// "hh:mm:ss" that names a time of day, no header, and at most one word.
struct TimedLine {
    ClockKey time;           // the time's key, with the scanner's separator
    std::uintptr_t address;  // of the line's first byte in its chunk; see OffsetOf
    unsigned words;          // the WordBit of its word, or 0
};

// A line's file offset, from the file offset less the address of the chunk
// it stands in. Unsigned arithmetic wraps, so the sum gives the offset back.
inline std::uint64_t OffsetOf(const TimedLine& line, std::uint64_t offsetOfAddressZero) {
    return offsetOfAddressZero + line.address;
}

// In the `words` of a sorted line: the general rules read the line. The
// low byte counts the line's notable bytes, up to kManyNotables, when they
// were what sent it there (a task header has seven); 0 otherwise.
inline constexpr unsigned kGeneralLine = 0x80000000u;
inline constexpr unsigned kManyNotables = 0xFF;

// Where the usual line "[hh:mm:ss] " has its first word, and how many bytes
// from there the word's test reads.
inline constexpr std::size_t kUsualWordColumn = 11;
inline constexpr std::size_t kWordPatternBytes = 32;

// The lines of a chunk sorted ahead of its scan: those that begin after the
// chunk's first line feed and end with a line feed, [firstLine, nextLine).
// The bytes before and after are the scanner's, which knows the lines that
// go on from the chunk before and into the next.
struct SortedChunk {
    const unsigned char* firstLine = nullptr;  // after the first line feed; the chunk's end when it has none
    const unsigned char* nextLine = nullptr;   // after the last line feed
    std::size_t lineCount = 0;
    std::size_t generalCount = 0;
    std::vector<TimedLine> lines;        // the first lineCount: one per line
    std::vector<std::uint32_t> general;  // the first generalCount: where in `lines` those for the general rules stand
};

// Sorts the lines of a chunk (readable for kMarkReadAhead bytes past `size`)
// whose blocks are marked in `marks`. Reads up to kUsualWordColumn +
// kWordPatternBytes bytes from the start of a line. Keeps `out`'s buffers
// from chunk to chunk.
void SortChunk(const unsigned char* data, std::size_t size, const BlockMarks* marks, char timeSeparator,
               SortedChunk& out);

}  // namespace marlox
