/*
 * Computes, for each 64-byte block of a buffer, one bit per byte for line feeds and one for
 * notable bytes: the kNotableBytes set plus any CR whose next byte is not a LF. Four variants
 * produce the same bits: a per-byte table loop, SSE2 over 16-byte pieces, AVX2 over 32-byte halves
 * with a lookup on each byte's low four bits, and AVX-512 over the whole block. Each variant
 * clears the bits past the size in a partial last block. MarkFunctionOf gives a variant's function
 * only when it is compiled in and the processor runs it, and ChosenScanVariant steps down from the
 * one the build asks for until it finds one that does.
 */
#include "accounts/LineMarks.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define MARLOX_MARKS_SSE2 1
#endif
#if MARLOX_MARKS_SSE2 && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
// The AVX2 and AVX-512 code rely on the GCC/Clang target attribute and __builtin_cpu_supports,
// hence the compiler and x86-64 check.
#define MARLOX_MARKS_AVX2 1
#endif

namespace marlox {

namespace {

using mark_detail::kNotableBytes;

// Shifting a 64-bit value by 64 is undefined in C++, so a full block gets the all-ones mask
// directly; n = 3 gives 0b111.
inline std::uint64_t BitsBelow(std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

inline BlockMarks Below(BlockMarks marks, std::size_t n) {
    return {marks.lineFeeds & BitsBelow(n), marks.notable & BitsBelow(n)};
}

// Runs `markBlock` over every block; the bits past `size` are cleared.
template <class MarkBlock>
inline void MarkBlocks(const unsigned char* p, std::size_t size, BlockMarks* out, MarkBlock markBlock) {
    // Each block, the partial last one included, is marked as a full 64 bytes plus the byte after
    // it, which is why callers need kMarkReadAhead readable bytes past `size`. For size 130,
    // blocks 0 and 1 are whole and block 2 keeps only bits 0 and 1.
    const std::size_t whole = size / kBlockBytes;
    for (std::size_t i = 0; i < whole; ++i) out[i] = markBlock(p + i * kBlockBytes);
    if (const std::size_t rest = size % kBlockBytes; rest != 0)
        out[whole] = Below(markBlock(p + whole * kBlockBytes), rest);
}

// ------------------------------------------------------------ portable

// What each byte value is to the scan, for the portable variant.
enum ByteClass : unsigned char { kPlain, kLineFeed, kNotable, kCarriageReturn };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    // Line feed and CR are set after the notable bytes; the static_assert on the notable bytes
    // keeps those two out of the set, so nothing is overwritten.
    for (const unsigned char c : kNotableBytes) classes[c] = kNotable;
    classes['\n'] = kLineFeed;
    classes['\r'] = kCarriageReturn;
    return classes;
}();

inline BlockMarks BlockPortable(const unsigned char* p) {
    BlockMarks marks;
    for (std::size_t i = 0; i < kBlockBytes; ++i) {
        const ByteClass byteClass = kByteClasses[p[i]];
        // For i = 63 this reads the first byte of the next block or of the read-ahead.
        const bool loneCr = byteClass == kCarriageReturn && p[i + 1] != '\n';
        marks.lineFeeds |= static_cast<std::uint64_t>(byteClass == kLineFeed) << i;
        marks.notable |= static_cast<std::uint64_t>(byteClass == kNotable || loneCr) << i;
    }
    return marks;
}

void MarkPortable(const unsigned char* p, std::size_t size, BlockMarks* out) {
    MarkBlocks(p, size, out, BlockPortable);
}

// ------------------------------------------------------------ SSE2

#if MARLOX_MARKS_SSE2
inline BlockMarks Block16Sse2(const unsigned char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Loading one byte further lines up each byte with its successor, so the lone-CR test becomes
    // a lane-wise compare.
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i lineFeed = _mm_set1_epi8('\n');
    __m128i notable =
        _mm_andnot_si128(_mm_cmpeq_epi8(next, lineFeed), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));  // a lone CR
    for (const unsigned char c : kNotableBytes) {
        notable = _mm_or_si128(notable, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))));
    }
    // Each movemask yields 16 bits, one per byte of the piece; BlockSse2 shifts them into place.
    return {static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lineFeed)))),
            static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(notable)))};
}

inline BlockMarks BlockSse2(const unsigned char* p) {
    BlockMarks marks;
    for (int part = 0; part < 4; ++part) {
        const BlockMarks bits = Block16Sse2(p + 16 * part);
        marks.lineFeeds |= bits.lineFeeds << (16 * part);
        marks.notable |= bits.notable << (16 * part);
    }
    return marks;
}

void MarkSse2(const unsigned char* p, std::size_t size, BlockMarks* out) { MarkBlocks(p, size, out, BlockSse2); }
#endif

// ------------------------------------------------------------ AVX2

#if MARLOX_MARKS_AVX2
// The notable bytes by their low four bits, in both 16-byte lanes. An entry
// no notable byte takes holds a byte whose low bits differ from its index,
// so nothing looked up there equals it.
constexpr std::array<unsigned char, 32> kNotableTable = [] {
    std::array<unsigned char, 32> table{};
    // The filler's low four bits are never its own index, so a byte that looks up an unclaimed
    // entry cannot equal it: unclaimed entry 5 holds 6, which no byte with low bits 5 can match.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<unsigned char>(i % 16 + 1);
    for (const unsigned char c : kNotableBytes) {
        // _mm256_shuffle_epi8 looks up within each 128-bit lane, so the table is copied into both
        // lanes.
        table[c & 0x0F] = c;
        table[16 + (c & 0x0F)] = c;
    }
    return table;
}();

#define MARLOX_AVX2_TARGET __attribute__((target("avx2")))

MARLOX_AVX2_TARGET inline BlockMarks Block32Avx2(const unsigned char* p, __m256i table) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    // Masking to the low four bits keeps the index's top bit clear, since that bit would make the
    // shuffle return zero; a byte then matches only if it equals the notable byte with the same
    // low bits.
    const __m256i byTable =
        _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, _mm256_and_si256(v, _mm256_set1_epi8(0x0F))), v);
    const __m256i loneCr =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lineFeed), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
    // movemask returns an int that is negative when byte 31 is set; going through uint32_t keeps
    // the sign from filling the upper 32 bits that the high half is ORed into.
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lineFeed))),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(byTable, loneCr)))};
}

MARLOX_AVX2_TARGET inline BlockMarks BlockAvx2(const unsigned char* p, __m256i table) {
    const BlockMarks low = Block32Avx2(p, table);
    const BlockMarks high = Block32Avx2(p + 32, table);
    return {low.lineFeeds | high.lineFeeds << 32, low.notable | high.notable << 32};
}

// MarkBlocks written out: the block's code must be compiled for AVX2 too.
MARLOX_AVX2_TARGET void MarkAvx2(const unsigned char* p, std::size_t size, BlockMarks* out) {
    const __m256i table = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kNotableTable.data()));
    const std::size_t whole = size / kBlockBytes;
    for (std::size_t i = 0; i < whole; ++i) out[i] = BlockAvx2(p + i * kBlockBytes, table);
    if (const std::size_t rest = size % kBlockBytes; rest != 0)
        out[whole] = Below(BlockAvx2(p + whole * kBlockBytes, table), rest);
}

bool ProcessorRunsAvx2() {
    // The processor is queried once, on the first call.
    static const bool runs = __builtin_cpu_supports("avx2");
    return runs;
}

// ------------------------------------------------------------ AVX-512

// The same table in each of the four 16-byte lanes.
constexpr std::array<unsigned char, 64> kNotableTable64 = [] {
    std::array<unsigned char, 64> table{};
    // _mm512_shuffle_epi8 also looks up per 128-bit lane, hence four copies of the 16 entries.
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = kNotableTable[i % 32];
    return table;
}();

// A whole block per instruction, compared straight into mask registers.
#define MARLOX_AVX512_TARGET __attribute__((target("avx512f,avx512bw")))

MARLOX_AVX512_TARGET inline BlockMarks BlockAvx512(const unsigned char* p, __m512i table) {
    const __m512i v = _mm512_loadu_si512(p);
    const __m512i lineFeed = _mm512_set1_epi8('\n');
    const __mmask64 lineFeeds = _mm512_cmpeq_epi8_mask(v, lineFeed);
    const __mmask64 byTable =
        _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, _mm512_and_si512(v, _mm512_set1_epi8(0x0F))), v);
    // The second load reaches byte 64, the first byte past the block.
    const __mmask64 loneCr = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r')) &
                             ~_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(p + 1), lineFeed);
    return {lineFeeds, byTable | loneCr};
}

MARLOX_AVX512_TARGET void MarkAvx512(const unsigned char* p, std::size_t size, BlockMarks* out) {
    const __m512i table = _mm512_loadu_si512(kNotableTable64.data());
    const std::size_t whole = size / kBlockBytes;
    for (std::size_t i = 0; i < whole; ++i) out[i] = BlockAvx512(p + i * kBlockBytes, table);
    if (const std::size_t rest = size % kBlockBytes; rest != 0)
        out[whole] = Below(BlockAvx512(p + whole * kBlockBytes, table), rest);
}

bool ProcessorRunsAvx512() {
    // Byte compares and byte shuffles on 512-bit registers need AVX-512BW besides the foundation
    // set.
    static const bool runs = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return runs;
}
#endif

// The variant the build asks for; automatic picks the best that runs here.
#if defined(MARLOX_SCAN_FORCE_PORTABLE)
constexpr ScanVariant kAskedVariant = ScanVariant::Portable;
#elif defined(MARLOX_SCAN_FORCE_SSE2)
constexpr ScanVariant kAskedVariant = ScanVariant::Sse2;
#elif defined(MARLOX_SCAN_FORCE_AVX2)
constexpr ScanVariant kAskedVariant = ScanVariant::Avx2;
#else
// Without a forcing option the build asks for the widest variant and leaves the choice to the
// processor check.
constexpr ScanVariant kAskedVariant = ScanVariant::Avx512;
#endif

}  // namespace

std::string_view NameOf(ScanVariant variant) {
    switch (variant) {
        case ScanVariant::Portable:
            return "portable";
        case ScanVariant::Sse2:
            return "sse2";
        case ScanVariant::Avx2:
            return "avx2";
        case ScanVariant::Avx512:
            return "avx512";
    }
    return "?";
}

MarkFunction MarkFunctionOf(ScanVariant variant) {
    switch (variant) {
        case ScanVariant::Portable:
            return MarkPortable;
        case ScanVariant::Sse2:
#if MARLOX_MARKS_SSE2
            return MarkSse2;
#else
            return nullptr;
#endif
        case ScanVariant::Avx2:
#if MARLOX_MARKS_AVX2
            return ProcessorRunsAvx2() ? MarkAvx2 : nullptr;
#else
            return nullptr;
#endif
        case ScanVariant::Avx512:
#if MARLOX_MARKS_AVX2
            // The AVX-512 code is compiled under the same condition as the AVX2 code, so that
            // condition is tested here too.
            return ProcessorRunsAvx512() ? MarkAvx512 : nullptr;
#else
            return nullptr;
#endif
    }
    return nullptr;
}

ScanVariant ChosenScanVariant() {
    // From the one asked for down: AVX-512, AVX2, SSE2, portable.
    for (int v = static_cast<int>(kAskedVariant); v > 0; --v) {
        // Asking for Avx512 on a processor with AVX2 but not AVX-512 gets null for Avx512 and
        // MarkAvx2 for Avx2, so Avx2 is chosen.
        if (MarkFunctionOf(static_cast<ScanVariant>(v))) return static_cast<ScanVariant>(v);
    }
    // Portable is never probed because its function is always available, so it serves as the
    // fallback.
    return ScanVariant::Portable;
}

}  // namespace marlox
