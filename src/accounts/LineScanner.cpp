/*
 * Holds the compiled part of the line scanner: cutting UTF-16 unit ranges out of UTF-8 bytes,
 * reading a trimmed line's time and date texts at fixed character positions, and LineAssembler,
 * which builds the facts of a line fed in pieces. A line goes through Reset, any number of Feed
 * calls, then Finish. Feed drops zero bytes and, when asked, a leading UTF-8 byte-order mark. It
 * searches for the header marker and the log words over the kept tail of earlier bytes plus the
 * new ones, and keeps at most 160 bytes from the first non-blank byte on, which is all Finish
 * reads the texts from.
 */
#include "accounts/LineScanner.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/Utf8Codec.h"

namespace marlox {

namespace scan_detail {

// Cuts UTF-16 units [from, from + count) out of UTF-8 bytes.
void ExtractUnits(const unsigned char* p, std::size_t n, std::size_t from, std::size_t count, ShortText& out) {
    out.length = 0;
    const std::size_t to = from + count;
    std::size_t unit = 0;
    std::size_t i = 0;
    // Counting stops once unit `to` is reached, so a surrogate pair that straddles it gives only
    // its first half.
    while (i < n && unit < to) {
        if (p[i] < 0x80) {  // ASCII, most of what is cut out
            if (unit >= from) out.units[out.length++] = p[i];
            ++i;
            ++unit;
            continue;
        }
        const platform::Utf8Char decoded = platform::DecodeUtf8Char(p + i, n - i);
        const char32_t ch = decoded.value;
        i += decoded.length;
        char16_t pieces[2];
        int pieceCount = 1;
        // Outside the BMP a character takes two units; U+1F600 gives 0xD83D and 0xDE00.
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
        // end == 9 means n >= 9, so the eight bytes after the bracket can be read at once; memcpy
        // avoids an unaligned load, and the mask tests each byte's top bit.
        std::memcpy(&eight, p + 1, 8);
        ascii = (eight & 0x8080808080808080ull) == 0;
    } else {
        for (std::size_t i = 1; i < end; ++i) ascii = ascii && p[i] < 0x80;
    }
    if (!ascii) {
        ExtractUnits(p, n, 1, 8, out);
        return;
    }
    // "[10:00:00]" yields "10:00:00" with length 8, and a shorter line yields fewer units.
    out.length = static_cast<std::uint8_t>(end - 1);
    for (std::size_t i = 1; i < end; ++i) out.units[i - 1] = p[i];
}

// The UTF-16 units of the header's marker: one per lead byte, all below U+10000.
constexpr std::size_t kHeaderMarkerUnits = [] {
    std::size_t units = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per
    // character.
    for (const char c : kHeaderMarker) units += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return units;
}();
static_assert(kHeaderMarkerUnits == 17 && kHeaderMarkerUnits <= 24);

void FactsFromTrimmed(const unsigned char* p, std::size_t n, LineFacts& facts) {
    if (n > 0 && p[0] == '[') {
        facts.bracketed = true;
        ExtractTimeText(p, n, facts.timeText);
    }
    if (!facts.header) return;
    // A header line starts with its marker, whose units are known.
    if (n >= kHeaderMarker.size() && std::memcmp(p, kHeaderMarker.data(), kHeaderMarker.size()) == 0) {
        const unsigned char* rest = p + kHeaderMarker.size();
        // The date is units 24 to 33 of the line; the marker supplies 17 of the 24 units to skip,
        // so 7 more are skipped after it before 10 are taken.
        const std::size_t skip = 24 - kHeaderMarkerUnits, take = 10;
        // Plain ASCII up to the date's end: its bytes are its units.
        if (n - kHeaderMarker.size() >= skip + take &&
            std::all_of(rest, rest + skip + take, [](unsigned char c) { return c < 0x80; })) {
            std::copy(rest + skip, rest + skip + take, facts.dateText.units);
            facts.dateText.length = static_cast<std::uint8_t>(take);
            return;
        }
        ExtractUnits(rest, n - kHeaderMarker.size(), skip, take, facts.dateText);
    } else {
        ExtractUnits(p, n, 24, 10, facts.dateText);
    }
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
    // 0 means the first byte-order-mark byte is expected next.
    byteOrderMarkMatched_ = dropByteOrderMark ? 0 : -1;
    prefix_.clear();
    window_.clear();
    header_ = false;
    words_ = 0;
}

void LineAssembler::Feed(const unsigned char* p, std::size_t n) {
    const unsigned char* end = p + n;
    while (p < end) {
        // Zero bytes split the input and are dropped; sawNonZero_ records whether the line had any
        // other byte, which is what Empty reports.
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
        // With the state already -1, the recursive call cannot come back here. For EF BB 41, EF BB
        // is fed as text, then the loop ends and 41 follows.
        if (held > 0) FeedNonZero(kByteOrderMark, static_cast<std::size_t>(held));
    }
    if (n == 0) return;

    // Once the header and every word are found, nothing more can change, so the search is skipped.
    if (!header_ || words_ != scan_detail::kAllWords) {
        scratch_.assign(window_);
        scratch_.append(reinterpret_cast<const char*>(p), n);
        const std::string_view text(scratch_);
        header_ = header_ || text.find(kHeaderMarker) != std::string_view::npos;
        for (const ActionKindInfo& kind : kActionKinds) {
            const unsigned bit = WordBit(kind.kind);
            if (!(words_ & bit) && text.find(kind.logWord) != std::string_view::npos) words_ |= bit;
        }
        // The last 32 bytes are kept, so a needle split across Feed calls is found when its
        // earlier part fits in them.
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
    // Past the prefix, only whether a non-blank byte follows is noted; those bytes themselves are
    // not kept.
    for (; !contentAfterPrefix_ && i < n; ++i) {
        if (!IsBlank(p[i])) contentAfterPrefix_ = true;
    }
}

void LineAssembler::Finish(LineFacts& facts) {
    // A byte-order mark cut short by the line's end counts as text.
    if (byteOrderMarkMatched_ > 0) {
        const int held = byteOrderMarkMatched_;
        byteOrderMarkMatched_ = -1;
        static constexpr unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
        FeedNonZero(kByteOrderMark, static_cast<std::size_t>(held));
    }
    facts = LineFacts{};
    facts.header = header_;
    facts.words = words_;
    std::size_t n = prefix_.size();
    const auto* p = reinterpret_cast<const unsigned char*>(prefix_.data());
    // Trailing blanks are trimmed only when the prefix holds all of the line's content; otherwise
    // they lie inside a longer line and stay.
    if (!contentAfterPrefix_) {
        while (n > 0 && IsBlank(p[n - 1])) --n;
    }
    FactsFromTrimmed(p, n, facts);
}

}  // namespace marlox
