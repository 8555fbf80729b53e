#pragma once
// Turns the bytes of a log into lines and the facts the day counter needs of
// each line: is it a task header, a bracketed line, which actions it names,
// and the date and time texts at their fixed character positions.
//
// Lines end at CR LF, LF or CR; zero bytes are ignored wherever they stand.
// The scanner is fed the log in chunks of any size and gives the same lines
// whatever the chunk boundaries are.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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
    bool follow = false;     // "Подписались"
    bool unfollow = false;   // "Отписались"
    bool like = false;       // "Добавлен лайк"
    ShortText dateText;      // characters 25 to 34 of the trimmed line
    ShortText timeText;      // characters 2 to 9 of the trimmed line
    // The bracketed time already read as seconds of the day when it has the
    // usual "hh:mm:ss" form: kTimeNotRead means use timeText, kTimeInvalid
    // that the form matched but the value is no time of day.
    static constexpr int kTimeNotRead = -2;
    static constexpr int kTimeInvalid = -1;
    int timeSeconds = kTimeNotRead;
};

// The byte strings the scanner looks for.
inline constexpr std::string_view kHeaderMarker = "------- Запуск от";
inline constexpr std::string_view kFollowWord = "Подписались";
inline constexpr std::string_view kUnfollowWord = "Отписались";
inline constexpr std::string_view kLikeWord = "Добавлен лайк";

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
    bool header_ = false, follow_ = false, unfollow_ = false, like_ = false;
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
    // with a valid "hh:mm:ss", no header; `words` holds kFollowWord... bits.
    virtual bool OnTimedLine(std::int64_t lineIndex, std::uint64_t offset, int seconds, unsigned words) = 0;

    static constexpr unsigned kFollowBit = 2, kUnfollowBit = 4, kLikeBit = 8;
};

// Pieces of the scan shared by the scanner template and its compiled part.
namespace scan_detail {

enum WordFlag : unsigned {
    kHeaderFlag = 1,
    kFollowFlag = LineSink::kFollowBit,
    kUnfollowFlag = LineSink::kUnfollowBit,
    kLikeFlag = LineSink::kLikeBit
};

inline bool IsBlank(unsigned char c) { return c <= 0x20; }

// Whether the eight bytes at `t` are "dd<sep>dd<sep>dd" with ASCII digits,
// tested as one 64-bit word.
inline bool IsClockText(const unsigned char* t, unsigned char separator) {
    if constexpr (std::endian::native != std::endian::little) {
        auto digit = [](unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; };
        return digit(t[0]) && digit(t[1]) && t[2] == separator && digit(t[3]) && digit(t[4]) && t[5] == separator &&
               digit(t[6]) && digit(t[7]);
    }
    std::uint64_t word = 0;
    std::memcpy(&word, t, 8);
    constexpr std::uint64_t kDigitBytes = 0xFFFF00FFFF00FFFFull;  // bytes 0,1,3,4,6,7 (little-endian order)
    const std::uint64_t digits = word & kDigitBytes;
    // Each digit byte is 0x30..0x39: high nibble 3, and adding 6 keeps it there.
    const bool allDigits = (digits & 0xF0F000F0F000F0F0ull) == 0x3030003030003030ull &&
                           ((digits + 0x0606000606000606ull) & 0xF0F000F0F000F0F0ull) == 0x3030003030003030ull;
    const std::uint64_t separators = static_cast<std::uint64_t>(separator) << 16 | static_cast<std::uint64_t>(separator)
                                                                                       << 40;
    return allDigits && (word & ~kDigitBytes) == separators;
}

// Cuts UTF-16 units [from, from + count) out of UTF-8 bytes.
void ExtractUnits(const unsigned char* p, std::size_t n, std::size_t from, std::size_t count, ShortText& out);

// Candidate bits of each 32-byte block: where a line end, a zero byte, a
// keyword's first letter or the header's dashes may stand.
void ComputeMasks(const unsigned char* p, std::size_t blocks, std::uint32_t* out);
// The same without any instruction-set extension beyond the baseline.
void ComputeMasksPortable(const unsigned char* p, std::size_t blocks, std::uint32_t* out);

// Every word is longer than eight bytes; most candidates differ in the first
// eight, so those are compared as one number.
inline bool Matches(const unsigned char* q, const unsigned char* end, std::string_view word) {
    if (static_cast<std::size_t>(end - q) < word.size()) return false;
    std::uint64_t have = 0, want = 0;
    std::memcpy(&have, q, 8);
    std::memcpy(&want, word.data(), 8);
    return have == want && std::memcmp(q + 8, word.data() + 8, word.size() - 8) == 0;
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

inline const unsigned char* FindLineEnd(const unsigned char* p, const unsigned char* end) {
    for (; p < end; ++p) {
        if (*p == '\n' || *p == '\r') return p;
    }
    return end;
}

}  // namespace scan_detail

// Splits a stream of chunks into lines. The chunk buffer passed to Scan must
// have kScanPadding readable bytes after its end. A template over the sink so
// the per-line calls are direct.
template <class Sink>
class LineScanner {
public:
    static constexpr std::size_t kScanPadding = 64;

    // `timeSeparator` lets the scanner read the usual "[hh:mm:ss" itself.
    LineScanner(std::int64_t firstLineIndex, std::uint64_t firstOffset, Sink& sink, char timeSeparator = ':');

    // Scans the next chunk of the file. Returns false when the sink stopped.
    bool Scan(const unsigned char* data, std::size_t size);
    // Ends the file: the text after the last line end forms the last line.
    bool Finish();

    std::int64_t NextLineIndex() const { return lineIndex_; }

private:
    bool EmitAssembled();
    bool EmitFast(const unsigned char* begin, const unsigned char* end, unsigned flags);

    Sink& sink_;
    unsigned char timeSeparator_;
    LineAssembler assembler_;
    std::int64_t lineIndex_;
    std::uint64_t streamOffset_;  // file offset of the next chunk's first byte
    std::uint64_t lineOffset_;    // file offset of the current line's first byte
    bool inLine_ = false;         // part of the current line went to the assembler
    bool afterCarriageReturn_ = false;
    std::vector<std::uint32_t> masks_;  // candidate bits of each 32-byte block of the chunk
};

template <class Sink>
LineScanner<Sink>::LineScanner(std::int64_t firstLineIndex, std::uint64_t firstOffset, Sink& sink, char timeSeparator)
    : sink_(sink),
      timeSeparator_(static_cast<unsigned char>(timeSeparator)),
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
    facts.follow = (flags & scan_detail::kFollowFlag) != 0;
    facts.unfollow = (flags & scan_detail::kUnfollowFlag) != 0;
    facts.like = (flags & scan_detail::kLikeFlag) != 0;
    const std::size_t n = static_cast<std::size_t>(end - begin);
    if (n >= 9 && begin[0] == '[') {
        // "[hh:mm:ss": digits and separators are ASCII, so bytes 1 to 8 are
        // characters 2 to 9.
        const unsigned char* t = begin + 1;
        if (scan_detail::IsClockText(t, timeSeparator_)) {
            const int h = (t[0] - '0') * 10 + (t[1] - '0');
            const int m = (t[3] - '0') * 10 + (t[4] - '0');
            const int sec = (t[6] - '0') * 10 + (t[7] - '0');
            const bool valid = h <= 23 && m <= 59 && sec <= 59;
            if (valid && !facts.header) {
                return sink_.OnTimedLine(lineIndex_++, lineOffset_, h * 3600 + m * 60 + sec,
                                         flags & ~scan_detail::kHeaderFlag);
            }
            facts.bracketed = true;
            facts.timeSeconds = valid ? h * 3600 + m * 60 + sec : LineFacts::kTimeInvalid;
            if (facts.header) scan_detail::ExtractUnits(begin, n, 24, 10, facts.dateText);
            return sink_.OnLine(lineIndex_++, lineOffset_, facts);
        }
    }
    FactsFromTrimmed(begin, n, facts);
    return sink_.OnLine(lineIndex_++, lineOffset_, facts);
}

template <class Sink>
inline bool LineScanner<Sink>::Scan(const unsigned char* data, std::size_t size) {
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
        const unsigned char* lineEnd = scan_detail::FindLineEnd(p, end);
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
    scan_detail::ComputeMasks(p, blocks, masks_.data());
    if (const auto tail = static_cast<std::size_t>(end - p) % 32; tail != 0 && blocks > 0) {
        masks_[blocks - 1] &= (std::uint32_t{1} << tail) - 1u;  // nothing past the end
    }
    std::size_t blockIndex = 0;
    for (const unsigned char* block = p; block < end; block += 32, ++blockIndex) {
        std::uint32_t mask = masks_[blockIndex];
        while (mask != 0) {
            const unsigned char* q = block + scan_detail::LowestBit(mask);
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
                if (d == 0x9F && scan_detail::Matches(q, end, kFollowWord)) {
                    flags |= scan_detail::kFollowFlag;
                } else if (d == 0x9E && scan_detail::Matches(q, end, kUnfollowWord)) {
                    flags |= scan_detail::kUnfollowFlag;
                } else if (d == 0x94 && scan_detail::Matches(q, end, kLikeWord)) {
                    flags |= scan_detail::kLikeFlag;
                }
            } else if (!(flags & scan_detail::kHeaderFlag) && scan_detail::Matches(q, end, kHeaderMarker)) {
                flags |= scan_detail::kHeaderFlag;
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

template <class Sink>
inline bool LineScanner<Sink>::Finish() {
    if (!inLine_) return true;
    inLine_ = false;
    if (assembler_.Empty()) return true;
    return EmitAssembled();
}

}  // namespace marlox
