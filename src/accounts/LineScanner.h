#pragma once
// Turns the bytes of a log into lines and the facts the day counter needs of
// each line: is it a task header, a bracketed line, which actions it names,
// and the date and time texts at their fixed character positions.
//
// Lines end at CR LF, LF or CR; zero bytes are ignored wherever they stand.
// The scanner is fed the log in chunks of any size and gives the same lines
// whatever the chunk boundaries are.

#include <cstddef>
#include <cstdint>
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

// Splits a stream of chunks into lines. The chunk buffer passed to Scan must
// have kScanPadding readable bytes after its end.
class LineScanner {
public:
    static constexpr std::size_t kScanPadding = 64;

    // `timeSeparator` lets the scanner read the usual "[hh:mm:ss" itself.
    LineScanner(std::int64_t firstLineIndex, std::uint64_t firstOffset, LineSink& sink, char timeSeparator = ':');

    // Scans the next chunk of the file. Returns false when the sink stopped.
    bool Scan(const unsigned char* data, std::size_t size);
    // Ends the file: the text after the last line end forms the last line.
    bool Finish();

    std::int64_t NextLineIndex() const { return lineIndex_; }

private:
    bool EmitAssembled();
    bool EmitFast(const unsigned char* begin, const unsigned char* end, unsigned flags);

    LineSink& sink_;
    unsigned char timeSeparator_;
    LineAssembler assembler_;
    std::int64_t lineIndex_;
    std::uint64_t streamOffset_;  // file offset of the next chunk's first byte
    std::uint64_t lineOffset_;    // file offset of the current line's first byte
    bool inLine_ = false;         // part of the current line went to the assembler
    bool afterCarriageReturn_ = false;
    std::vector<std::uint32_t> masks_;  // candidate bits of each 32-byte block of the chunk
};

}  // namespace marlox
