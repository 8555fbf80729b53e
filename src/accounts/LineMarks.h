#pragma once
// The first pass over a stretch of log: where its line feeds stand, and its
// notable bytes, the ones that could make a line say more than its usual
// start does: a zero byte, a CR that does not begin a CR LF, a dash (the task
// header's marker begins with one) and the second byte of a log word. A line
// without notable bytes, or whose only one belongs to a word right after its
// bracketed time, needs no closer look.
//
// Built in one variant per instruction set; every variant gives the same
// lists. Which one the reader uses is chosen once, by the build option
// MARLOX_SCAN_VARIANT and by what the processor runs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "accounts/ActionKinds.h"

namespace marlox {

enum class ScanVariant { Portable, Sse2, Avx2, Avx512 };

std::string_view NameOf(ScanVariant variant);

// The marks of 64 bytes: bit i stands for byte i.
struct BlockMarks {
    std::uint64_t lineFeeds = 0;
    std::uint64_t notable = 0;
};

inline constexpr std::size_t kBlockBytes = 64;
// A variant reads up to this many bytes past the stretch; whether the last
// byte is a lone CR depends on the byte after it.
inline constexpr std::size_t kMarkReadAhead = 64;

// Marks bytes [0, size) of `p` in (size + 63) / 64 blocks; the bits past
// `size` stay clear.
using MarkFunction = void (*)(const unsigned char* p, std::size_t size, BlockMarks* out);

// The variant built in and run by this processor that the build asks for,
// or the best one that runs here when the one asked for does not.
ScanVariant ChosenScanVariant();
// Null when the variant is not built in or this processor cannot run it.
MarkFunction MarkFunctionOf(ScanVariant variant);
inline MarkFunction ChosenMarkFunction() { return MarkFunctionOf(ChosenScanVariant()); }

namespace mark_detail {

constexpr unsigned char ByteOf(std::string_view word, std::size_t i) { return static_cast<unsigned char>(word[i]); }

// The second byte of each kind's log word ("П", "О" and "Д" in UTF-8).
inline constexpr std::array<unsigned char, kActionKindCount> kWordSecondBytes = [] {
    std::array<unsigned char, kActionKindCount> bytes{};
    for (const ActionKindInfo& kind : kActionKinds) bytes[IndexOf(kind.kind)] = ByteOf(kind.logWord, 1);
    return bytes;
}();

// The notable bytes other than the CR, which depends on its neighbour.
inline constexpr std::array<unsigned char, kActionKindCount + 2> kNotableBytes = [] {
    std::array<unsigned char, kActionKindCount + 2> bytes{};
    bytes[0] = 0;
    bytes[1] = '-';
    for (std::size_t i = 0; i < kActionKindCount; ++i) bytes[i + 2] = kWordSecondBytes[i];
    return bytes;
}();

// What the AVX2 variant takes for granted: it finds the notable bytes by a
// table on their low four bits, so those must differ, and a CR must not be
// found there.
constexpr bool NotableBytesSuitTheTable() {
    for (std::size_t i = 0; i < kNotableBytes.size(); ++i) {
        if (kNotableBytes[i] == '\r' || kNotableBytes[i] == '\n') return false;
        for (std::size_t j = i + 1; j < kNotableBytes.size(); ++j) {
            if ((kNotableBytes[i] & 0x0F) == (kNotableBytes[j] & 0x0F)) return false;
        }
    }
    return true;
}
static_assert(NotableBytesSuitTheTable(), "the notable bytes need distinct low four bits");

}  // namespace mark_detail

}  // namespace marlox
