#include "accounts/LineMarks.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define MARLOX_MARKS_SSE2 1
#endif
#if MARLOX_MARKS_SSE2 && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define MARLOX_MARKS_AVX2 1
#endif

namespace marlox {

namespace {

using mark_detail::kNotableBytes;

inline int LowestBit(std::uint64_t mask) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(mask);
#else
    int i = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++i;
    }
    return i;
#endif
}

// Appends the positions of the set bits of a 64-byte block's mask.
inline void AppendBits(std::uint64_t mask, std::uint32_t base, std::uint32_t* list, std::size_t& count) {
    while (mask != 0) {
        list[count++] = base + static_cast<std::uint32_t>(LowestBit(mask));
        mask &= mask - 1;
    }
}

inline std::uint64_t BitsBelow(std::size_t n) { return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1; }

// ------------------------------------------------------------ portable

// What each byte value is to the scan, for the portable variant.
enum ByteClass : unsigned char { kPlain, kLineFeed, kNotable, kCarriageReturn };

constexpr std::array<ByteClass, 256> kByteClasses = [] {
    std::array<ByteClass, 256> classes{};
    for (const unsigned char c : kNotableBytes) classes[c] = kNotable;
    classes['\n'] = kLineFeed;
    classes['\r'] = kCarriageReturn;
    return classes;
}();

void MarkPortable(const unsigned char* p, std::size_t size, LineMarks& out) {
    out.lineFeedCount = 0;
    out.notableCount = 0;
    for (std::size_t i = 0; i < size; ++i) {
        switch (kByteClasses[p[i]]) {
            case kPlain:
                break;
            case kLineFeed:
                out.lineFeeds[out.lineFeedCount++] = static_cast<std::uint32_t>(i);
                break;
            case kCarriageReturn:
                if (p[i + 1] == '\n') break;
                [[fallthrough]];
            case kNotable:
                out.notable[out.notableCount++] = static_cast<std::uint32_t>(i);
                break;
        }
    }
}

// ------------------------------------------------------------ SSE2

#if MARLOX_MARKS_SSE2
struct BlockBits {
    std::uint64_t lineFeeds = 0;
    std::uint64_t notable = 0;
};

inline BlockBits Block16Sse2(const unsigned char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i lineFeed = _mm_set1_epi8('\n');
    __m128i notable =
        _mm_andnot_si128(_mm_cmpeq_epi8(next, lineFeed), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));  // a lone CR
    for (const unsigned char c : kNotableBytes) {
        notable = _mm_or_si128(notable, _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(c))));
    }
    return {static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lineFeed)))),
            static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(notable)))};
}

void MarkSse2(const unsigned char* p, std::size_t size, LineMarks& out) {
    out.lineFeedCount = 0;
    out.notableCount = 0;
    for (std::size_t base = 0; base < size; base += 64) {
        BlockBits block;
        for (int part = 0; part < 4; ++part) {
            const BlockBits bits = Block16Sse2(p + base + 16 * part);
            block.lineFeeds |= bits.lineFeeds << (16 * part);
            block.notable |= bits.notable << (16 * part);
        }
        const std::uint64_t inside = BitsBelow(size - base);
        AppendBits(block.lineFeeds & inside, static_cast<std::uint32_t>(base), out.lineFeeds, out.lineFeedCount);
        AppendBits(block.notable & inside, static_cast<std::uint32_t>(base), out.notable, out.notableCount);
    }
}
#endif

// ------------------------------------------------------------ AVX2

#if MARLOX_MARKS_AVX2
// The notable bytes by their low four bits, in both 16-byte lanes. An entry
// no notable byte takes holds a byte whose low bits differ from its index,
// so nothing looked up there equals it.
constexpr std::array<unsigned char, 32> kNotableTable = [] {
    std::array<unsigned char, 32> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<unsigned char>(i % 16 + 1);
    for (const unsigned char c : kNotableBytes) {
        table[c & 0x0F] = c;
        table[16 + (c & 0x0F)] = c;
    }
    return table;
}();

#define MARLOX_AVX2_TARGET __attribute__((target("avx2,bmi,popcnt")))

MARLOX_AVX2_TARGET inline BlockBits Block32Avx2(const unsigned char* p, __m256i table) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i byTable =
        _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, _mm256_and_si256(v, _mm256_set1_epi8(0x0F))), v);
    const __m256i loneCr =
        _mm256_andnot_si256(_mm256_cmpeq_epi8(next, lineFeed), _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')));
    return {static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, lineFeed))),
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(byTable, loneCr)))};
}

// Most blocks hold at most two of each: those two are written whatever the
// count, the rest only when there are more.
MARLOX_AVX2_TARGET inline void AppendBitsAvx2(std::uint64_t mask, std::uint32_t base, std::uint32_t* list,
                                              std::size_t& count) {
    std::uint32_t* at = list + count;
    count += static_cast<std::size_t>(_mm_popcnt_u64(mask));
    at[0] = base + static_cast<std::uint32_t>(_tzcnt_u64(mask));
    mask = _blsr_u64(mask);
    at[1] = base + static_cast<std::uint32_t>(_tzcnt_u64(mask));
    mask = _blsr_u64(mask);
    for (at += 2; mask != 0; mask = _blsr_u64(mask)) *at++ = base + static_cast<std::uint32_t>(_tzcnt_u64(mask));
}

MARLOX_AVX2_TARGET void MarkAvx2(const unsigned char* p, std::size_t size, LineMarks& out) {
    const __m256i table = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kNotableTable.data()));
    std::size_t feedCount = 0, notableCount = 0;
    for (std::size_t base = 0; base < size; base += 64) {
        const BlockBits low = Block32Avx2(p + base, table);
        const BlockBits high = Block32Avx2(p + base + 32, table);
        const std::uint64_t inside = BitsBelow(size - base);
        const auto at = static_cast<std::uint32_t>(base);
        AppendBitsAvx2((low.lineFeeds | high.lineFeeds << 32) & inside, at, out.lineFeeds, feedCount);
        AppendBitsAvx2((low.notable | high.notable << 32) & inside, at, out.notable, notableCount);
    }
    out.lineFeedCount = feedCount;
    out.notableCount = notableCount;
}

bool ProcessorRunsAvx2() {
    static const bool runs =
        __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
    return runs;
}
#endif

// The variant the build asks for; automatic picks the best that runs here.
#if defined(MARLOX_SCAN_FORCE_PORTABLE)
constexpr ScanVariant kAskedVariant = ScanVariant::Portable;
#elif defined(MARLOX_SCAN_FORCE_SSE2)
constexpr ScanVariant kAskedVariant = ScanVariant::Sse2;
#else
constexpr ScanVariant kAskedVariant = ScanVariant::Avx2;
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
    }
    return nullptr;
}

ScanVariant ChosenScanVariant() {
    // From the one asked for down: AVX2, SSE2, portable.
    for (int v = static_cast<int>(kAskedVariant); v > 0; --v) {
        if (MarkFunctionOf(static_cast<ScanVariant>(v))) return static_cast<ScanVariant>(v);
    }
    return ScanVariant::Portable;
}

}  // namespace marlox
