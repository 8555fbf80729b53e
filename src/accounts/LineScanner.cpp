#include "accounts/LineScanner.h"

#include <algorithm>
#include <cstring>

#include "accounts/Utf8.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define MARLOX_SCAN_SSE2 1
#endif

namespace marlox {

namespace scan_detail {

// Cuts UTF-16 units [from, from + count) out of UTF-8 bytes.
void ExtractUnits(const unsigned char* p, std::size_t n, std::size_t from, std::size_t count, ShortText& out) {
    out.length = 0;
    const std::size_t to = from + count;
    std::size_t unit = 0;
    std::size_t i = 0;
    while (i < n && unit < to) {
        char32_t ch = 0;
        i += DecodeUtf8Char(p + i, n - i, ch);
        char16_t pieces[2];
        int pieceCount = 1;
        if (ch > 0xFFFF) {
            const char32_t v = ch - 0x10000;
            pieces[0] = static_cast<char16_t>(0xD800 + (v >> 10));
            pieces[1] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
            pieceCount = 2;
        } else {
            pieces[0] = static_cast<char16_t>(ch);
        }
        for (int k = 0; k < pieceCount; ++k, ++unit) {
            if (unit >= from && unit < to) out.units[out.length++] = pieces[k];
        }
    }
}

// Bit i set when byte i of the 16-byte block may start a line end, a zero
// byte, a keyword ("П", "О" or "Д" in UTF-8) or the header's dashes.
inline unsigned BlockMask16(const unsigned char* p) {
#if MARLOX_SCAN_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i ends =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
                     _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    const __m128i capitals = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x9F))),
                                                       _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x9E)))),
                                          _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x94))));
    const __m128i words = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xD0))), capitals);
    const __m128i dashes =
        _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(next, _mm_set1_epi8('-')));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ends, words), dashes)));
#else
    unsigned mask = 0;
    for (int i = 0; i < 16; ++i) {
        const unsigned char c = p[i], d = p[i + 1];
        const bool hit = c == '\n' || c == '\r' || c == 0 || (c == 0xD0 && (d == 0x9F || d == 0x9E || d == 0x94)) ||
                         (c == '-' && d == '-');
        if (hit) mask |= 1u << i;
    }
    return mask;
#endif
}

inline std::uint32_t BlockMask(const unsigned char* p) {
    return BlockMask16(p) | (static_cast<std::uint32_t>(BlockMask16(p + 16)) << 16);
}

void ComputeMasksPortable(const unsigned char* p, std::size_t blocks, std::uint32_t* out) {
    for (std::size_t i = 0; i < blocks; ++i) out[i] = BlockMask(p + 32 * i);
}

#if MARLOX_SCAN_SSE2 && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define MARLOX_SCAN_AVX2 1
// The same masks 32 bytes at a time, on processors that have AVX2.
__attribute__((target("avx2"))) void ComputeMasksAvx2(const unsigned char* p, std::size_t blocks, std::uint32_t* out) {
    // Line ends and zero bytes by a table on the low four bits: only 0x00,
    // 0x0A and 0x0D equal their own entry. The same for the second byte of
    // "П", "О" and "Д" (0x9F, 0x9E, 0x94); other entries can equal no byte.
    const __m256i endTable = _mm256_setr_epi8(0x00, -128, -128, -128, -128, -128, -128, -128, -128, -128, 0x0A, -128,
                                              -128, 0x0D, -128, -128, 0x00, -128, -128, -128, -128, -128, -128, -128,
                                              -128, -128, 0x0A, -128, -128, 0x0D, -128, -128);
    const __m256i capitalTable =
        _mm256_setr_epi8(1, 2, 3, 4, static_cast<char>(0x94), 6, 7, 8, 9, 10, 11, 12, 13, 14, static_cast<char>(0x9E),
                         static_cast<char>(0x9F), 1, 2, 3, 4, static_cast<char>(0x94), 6, 7, 8, 9, 10, 11, 12, 13, 14,
                         static_cast<char>(0x9E), static_cast<char>(0x9F));
    const __m256i lowBits = _mm256_set1_epi8(0x0F), dash = _mm256_set1_epi8('-');
    const __m256i lead = _mm256_set1_epi8(static_cast<char>(0xD0));
    for (std::size_t i = 0; i < blocks; ++i, p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i ends = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(endTable, v), v);
        const __m256i capitals =
            _mm256_cmpeq_epi8(_mm256_shuffle_epi8(capitalTable, _mm256_and_si256(next, lowBits)), next);
        const __m256i words = _mm256_and_si256(_mm256_cmpeq_epi8(v, lead), capitals);
        const __m256i dashes = _mm256_and_si256(_mm256_cmpeq_epi8(v, dash), _mm256_cmpeq_epi8(next, dash));
        out[i] =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(ends, words), dashes)));
    }
}
#endif

// Candidate masks of every 32-byte block of a chunk, in one tight pass.
void ComputeMasks(const unsigned char* p, std::size_t blocks, std::uint32_t* out) {
#if MARLOX_SCAN_AVX2
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        ComputeMasksAvx2(p, blocks, out);
        return;
    }
#endif
    ComputeMasksPortable(p, blocks, out);
}

}  // namespace scan_detail

using scan_detail::ExtractUnits;
using scan_detail::IsBlank;

// ------------------------------------------------------------ line facts

// Characters 2 to 9 of a bracketed line; almost always plain ASCII, where
// bytes and UTF-16 units coincide.
void ExtractTimeText(const unsigned char* p, std::size_t n, ShortText& out) {
    const std::size_t end = std::min<std::size_t>(n, 9);
    bool ascii = true;
    if (end == 9) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, p + 1, 8);
        ascii = (eight & 0x8080808080808080ull) == 0;
    } else {
        for (std::size_t i = 1; i < end; ++i) ascii = ascii && p[i] < 0x80;
    }
    if (!ascii) {
        ExtractUnits(p, n, 1, 8, out);
        return;
    }
    out.length = static_cast<std::uint8_t>(end - 1);
    for (std::size_t i = 1; i < end; ++i) out.units[i - 1] = p[i];
}

void FactsFromTrimmed(const unsigned char* p, std::size_t n, LineFacts& facts) {
    if (n > 0 && p[0] == '[') {
        facts.bracketed = true;
        ExtractTimeText(p, n, facts.timeText);
    }
    if (facts.header) ExtractUnits(p, n, 24, 10, facts.dateText);
}

// ------------------------------------------------------------ assembler

LineAssembler::LineAssembler() {
    prefix_.reserve(kPrefixBytes);
    window_.reserve(kWindowBytes * 2);
}

void LineAssembler::Reset(bool dropByteOrderMark) {
    started_ = false;
    sawNonZero_ = false;
    contentAfterPrefix_ = false;
    byteOrderMarkMatched_ = dropByteOrderMark ? 0 : -1;
    prefix_.clear();
    window_.clear();
    header_ = follow_ = unfollow_ = like_ = false;
}

void LineAssembler::Feed(const unsigned char* p, std::size_t n) {
    const unsigned char* end = p + n;
    while (p < end) {
        const auto* zero = static_cast<const unsigned char*>(std::memchr(p, 0, static_cast<std::size_t>(end - p)));
        const unsigned char* stop = zero ? zero : end;
        if (stop > p) {
            sawNonZero_ = true;
            FeedNonZero(p, static_cast<std::size_t>(stop - p));
        }
        p = zero ? zero + 1 : end;
    }
}

void LineAssembler::FeedNonZero(const unsigned char* p, std::size_t n) {
    static constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
    while (byteOrderMarkMatched_ >= 0 && n > 0) {
        if (*p == kByteOrderMark[byteOrderMarkMatched_]) {
            ++p;
            --n;
            if (++byteOrderMarkMatched_ == 3) byteOrderMarkMatched_ = -1;
            continue;
        }
        // Not a byte-order mark after all: what was held back is text.
        const int held = byteOrderMarkMatched_;
        byteOrderMarkMatched_ = -1;
        if (held > 0) FeedNonZero(kByteOrderMark, static_cast<std::size_t>(held));
    }
    if (n == 0) return;

    if (!(header_ && follow_ && unfollow_ && like_)) {
        scratch_.assign(window_);
        scratch_.append(reinterpret_cast<const char*>(p), n);
        const std::string_view text(scratch_);
        header_ = header_ || text.find(kHeaderMarker) != std::string_view::npos;
        follow_ = follow_ || text.find(kFollowWord) != std::string_view::npos;
        unfollow_ = unfollow_ || text.find(kUnfollowWord) != std::string_view::npos;
        like_ = like_ || text.find(kLikeWord) != std::string_view::npos;
        const std::size_t keep = std::min(text.size(), kWindowBytes);
        window_.assign(text.substr(text.size() - keep));
    }

    std::size_t i = 0;
    if (!started_) {
        while (i < n && IsBlank(p[i])) ++i;
        if (i == n) return;
        started_ = true;
    }
    const std::size_t take = std::min(kPrefixBytes - prefix_.size(), n - i);
    prefix_.append(reinterpret_cast<const char*>(p + i), take);
    i += take;
    for (; !contentAfterPrefix_ && i < n; ++i) {
        if (!IsBlank(p[i])) contentAfterPrefix_ = true;
    }
}

void LineAssembler::Finish(LineFacts& facts) {
    if (byteOrderMarkMatched_ > 0) {
        const int held = byteOrderMarkMatched_;
        byteOrderMarkMatched_ = -1;
        static constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
        FeedNonZero(kByteOrderMark, static_cast<std::size_t>(held));
    }
    facts = LineFacts{};
    facts.header = header_;
    facts.follow = follow_;
    facts.unfollow = unfollow_;
    facts.like = like_;
    std::size_t n = prefix_.size();
    const auto* p = reinterpret_cast<const unsigned char*>(prefix_.data());
    if (!contentAfterPrefix_) {
        while (n > 0 && IsBlank(p[n - 1])) --n;
    }
    FactsFromTrimmed(p, n, facts);
}

}  // namespace marlox
