#include "accounts/LineScanner.h"

#include <algorithm>
#include <cstring>

#include "accounts/Utf8.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <immintrin.h>
#define MARLOX_SCAN_SSE2 1
#endif

namespace marlox {

namespace {

enum WordFlag : unsigned {
    kHeaderFlag = 1,
    kFollowFlag = LineSink::kFollowBit,
    kUnfollowFlag = LineSink::kUnfollowBit,
    kLikeFlag = LineSink::kLikeBit
};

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

bool IsBlank(unsigned char c) { return c <= 0x20; }

// Every word is longer than eight bytes; most candidates differ in the first
// eight, so those are compared as one number.
bool Matches(const unsigned char* q, const unsigned char* end, std::string_view word) {
    if (static_cast<std::size_t>(end - q) < word.size()) return false;
    std::uint64_t have = 0, want = 0;
    std::memcpy(&have, q, 8);
    std::memcpy(&want, word.data(), 8);
    return have == want && std::memcmp(q + 8, word.data() + 8, word.size() - 8) == 0;
}

// Bit i set when byte i of the 16-byte block may start a line end, a zero
// byte, a keyword ("П", "О" or "Д" in UTF-8) or the header's dashes.
inline unsigned BlockMask16(const unsigned char* p) {
#if MARLOX_SCAN_SSE2
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
        _mm_cmpeq_epi8(v, _mm_setzero_si128()));
    const __m128i capitals = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x9F))),
                     _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x9E)))),
        _mm_cmpeq_epi8(next, _mm_set1_epi8(static_cast<char>(0x94))));
    const __m128i words = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(0xD0))), capitals);
    const __m128i dashes = _mm_and_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(next, _mm_set1_epi8('-')));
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
__attribute__((target("avx2"))) void ComputeMasksAvx2(const unsigned char* p, std::size_t blocks,
                                                      std::uint32_t* out) {
    const __m256i lineFeed = _mm256_set1_epi8('\n'), carriageReturn = _mm256_set1_epi8('\r');
    const __m256i zero = _mm256_setzero_si256(), dash = _mm256_set1_epi8('-');
    const __m256i lead = _mm256_set1_epi8(static_cast<char>(0xD0));
    const __m256i pe = _mm256_set1_epi8(static_cast<char>(0x9F)), o = _mm256_set1_epi8(static_cast<char>(0x9E));
    const __m256i de = _mm256_set1_epi8(static_cast<char>(0x94));
    for (std::size_t i = 0; i < blocks; ++i, p += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
        const __m256i ends = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(v, lineFeed), _mm256_cmpeq_epi8(v, carriageReturn)),
            _mm256_cmpeq_epi8(v, zero));
        const __m256i capitals = _mm256_or_si256(
            _mm256_or_si256(_mm256_cmpeq_epi8(next, pe), _mm256_cmpeq_epi8(next, o)), _mm256_cmpeq_epi8(next, de));
        const __m256i words = _mm256_and_si256(_mm256_cmpeq_epi8(v, lead), capitals);
        const __m256i dashes = _mm256_and_si256(_mm256_cmpeq_epi8(v, dash), _mm256_cmpeq_epi8(next, dash));
        out[i] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(ends, words), dashes)));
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

inline int LowestBit(std::uint32_t mask) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctz(mask);
#else
    int i = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++i;
    }
    return i;
#endif
}

const unsigned char* FindLineEnd(const unsigned char* p, const unsigned char* end) {
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r') return p;
    }
    return end;
}

}  // namespace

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

// ------------------------------------------------------------ scanner

LineScanner::LineScanner(std::int64_t firstLineIndex, std::uint64_t firstOffset, LineSink& sink, char timeSeparator)
    : sink_(sink),
      timeSeparator_(static_cast<unsigned char>(timeSeparator)),
      lineIndex_(firstLineIndex),
      streamOffset_(firstOffset),
      lineOffset_(firstOffset) {}

bool LineScanner::EmitAssembled() {
    LineFacts facts;
    assembler_.Finish(facts);
    return sink_.OnLine(lineIndex_++, lineOffset_, facts);
}

bool LineScanner::EmitFast(const unsigned char* begin, const unsigned char* end, unsigned flags) {
    while (begin < end && IsBlank(*begin)) ++begin;
    while (end > begin && IsBlank(end[-1])) --end;
    LineFacts facts;
    facts.header = (flags & kHeaderFlag) != 0;
    facts.follow = (flags & kFollowFlag) != 0;
    facts.unfollow = (flags & kUnfollowFlag) != 0;
    facts.like = (flags & kLikeFlag) != 0;
    const std::size_t n = static_cast<std::size_t>(end - begin);
    if (n >= 9 && begin[0] == '[') {
        // "[hh:mm:ss": digits and separators are ASCII, so bytes 1 to 8 are
        // characters 2 to 9.
        const unsigned char* t = begin + 1;
        auto digit = [](unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; };
        if (digit(t[0]) && digit(t[1]) && t[2] == timeSeparator_ && digit(t[3]) && digit(t[4]) &&
            t[5] == timeSeparator_ && digit(t[6]) && digit(t[7])) {
            const int h = (t[0] - '0') * 10 + (t[1] - '0');
            const int m = (t[3] - '0') * 10 + (t[4] - '0');
            const int sec = (t[6] - '0') * 10 + (t[7] - '0');
            const bool valid = h <= 23 && m <= 59 && sec <= 59;
            if (valid && !facts.header) {
                return sink_.OnTimedLine(lineIndex_++, lineOffset_, h * 3600 + m * 60 + sec, flags & ~kHeaderFlag);
            }
            facts.bracketed = true;
            facts.timeSeconds = valid ? h * 3600 + m * 60 + sec : LineFacts::kTimeInvalid;
            if (facts.header) ExtractUnits(begin, n, 24, 10, facts.dateText);
            return sink_.OnLine(lineIndex_++, lineOffset_, facts);
        }
    }
    FactsFromTrimmed(begin, n, facts);
    return sink_.OnLine(lineIndex_++, lineOffset_, facts);
}

bool LineScanner::Scan(const unsigned char* data, std::size_t size) {
    const unsigned char* p = data;
    const unsigned char* const end = data + size;
    const std::uint64_t base = streamOffset_;
    streamOffset_ += size;
    auto offsetOf = [&](const unsigned char* q) { return base + static_cast<std::uint64_t>(q - data); };

    // The rest of a line end that began in the previous chunk.
    if (afterCarriageReturn_) {
        while (p < end && *p == 0) ++p;
        if (p == end) return true;
        if (*p == '\n') ++p;
        afterCarriageReturn_ = false;
        lineOffset_ = offsetOf(p);
    }

    // The rest of a line that began in an earlier chunk.
    if (inLine_) {
        const unsigned char* lineEnd = FindLineEnd(p, end);
        assembler_.Feed(p, static_cast<std::size_t>(lineEnd - p));
        if (lineEnd == end) return true;
        inLine_ = false;
        if (!EmitAssembled()) return false;
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            while (p < end && *p == 0) ++p;
            if (p == end) {
                afterCarriageReturn_ = true;
                return true;
            }
            if (*p == '\n') ++p;
        }
        lineOffset_ = offsetOf(p);
    }

    const unsigned char* lineStart = p;
    unsigned flags = 0;
    bool hasZero = false;
    const std::size_t blocks = (static_cast<std::size_t>(end - p) + 31) / 32;
    if (masks_.size() < blocks) masks_.resize(blocks);
    ComputeMasks(p, blocks, masks_.data());
    std::size_t blockIndex = 0;
    for (const unsigned char* block = p; block < end; block += 32, ++blockIndex) {
        std::uint32_t mask = masks_[blockIndex];
        if (end - block < 32) mask &= (std::uint32_t{1} << (end - block)) - 1u;
        while (mask != 0) {
            const unsigned char* q = block + LowestBit(mask);
            mask &= mask - 1;
            if (q < lineStart) continue;
            const unsigned char c = *q;
            if (c == '\n' || c == '\r') {
                bool more = true;
                if (hasZero || lineOffset_ == 0) {
                    // Zero bytes, or a possible byte-order mark: the general path.
                    assembler_.Reset(lineOffset_ == 0 && lineIndex_ == 0);
                    assembler_.Feed(lineStart, static_cast<std::size_t>(q - lineStart));
                    more = EmitAssembled();
                } else {
                    more = EmitFast(lineStart, q, flags);
                }
                if (!more) return false;
                const unsigned char* next = q + 1;
                if (c == '\r') {
                    while (next < end && *next == 0) ++next;
                    if (next == end) {
                        afterCarriageReturn_ = true;
                        return true;
                    }
                    if (*next == '\n') ++next;
                }
                lineStart = next;
                lineOffset_ = offsetOf(next);
                flags = 0;
                hasZero = false;
            } else if (c == 0) {
                hasZero = true;
            } else if (c == 0xD0) {
                const unsigned char d = q[1];
                if (d == 0x9F && Matches(q, end, kFollowWord)) {
                    flags |= kFollowFlag;
                } else if (d == 0x9E && Matches(q, end, kUnfollowWord)) {
                    flags |= kUnfollowFlag;
                } else if (d == 0x94 && Matches(q, end, kLikeWord)) {
                    flags |= kLikeFlag;
                }
            } else if (!(flags & kHeaderFlag) && Matches(q, end, kHeaderMarker)) {
                flags |= kHeaderFlag;
            }
        }
    }

    if (lineStart < end) {
        assembler_.Reset(lineOffset_ == 0 && lineIndex_ == 0);
        assembler_.Feed(lineStart, static_cast<std::size_t>(end - lineStart));
        inLine_ = true;
    }
    return true;
}

bool LineScanner::Finish() {
    if (!inLine_) return true;
    inLine_ = false;
    if (assembler_.Empty()) return true;
    return EmitAssembled();
}

}  // namespace marlox
