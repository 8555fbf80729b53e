/*
 * Encodes and decodes the read-state file. Each LogReadState becomes an entry of varints,
 * zigzag-signed integers, raw doubles and length-prefixed texts, and ComposeReadStateFile wraps
 * the entries in the header and CRC-32 trailer. DecodeReadStateFile checks magic, version, lengths
 * and check sum before parsing, then reads entries with a ByteReader whose failure sticks, so one
 * bad field anywhere rejects the whole file.
 */
#include "accounts/ReadStateFormat.h"

#include <bit>
#include <cmath>
#include <limits>
#include <optional>

#include "accounts/Crc32.h"

namespace marlox {

namespace {

constexpr std::string_view kMagic = "MRLXREAD";
constexpr std::size_t kHeaderBytes = kMagic.size() + 4 + 4 + 8;
constexpr std::size_t kTrailerBytes = 4;
// Bounds no state this program writes comes near; past them a file is damaged.
constexpr std::uint64_t kMaxPathBytes = 64 * 1024;
constexpr std::uint64_t kMaxHeadBytes = 4096;
constexpr std::uint64_t kMaxDayRecords = static_cast<std::uint64_t>(kMaxDays) + 1;

// Maps signed to unsigned so that small magnitudes stay small: 0→0, -1→1, 1→2, -2→3. The shift by
// 63 spreads the sign bit over all bits.
std::uint64_t ZigZag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

std::int64_t UnZigZag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

class ByteWriter {
public:
    explicit ByteWriter(std::string& out) : out_(out) {}

    // Least significant byte first: Fixed(0x0102, 4) appends 02 01 00 00.
    void Fixed(std::uint64_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFFu));
    }
    // Seven bits per byte, low group first, with the high bit set on every byte but the last: 300
    // becomes AC 02.
    void Varint(std::uint64_t value) {
        while (value >= 0x80) {
            out_.push_back(static_cast<char>((value & 0x7Fu) | 0x80u));
            value >>= 7;
        }
        out_.push_back(static_cast<char>(value));
    }
    void Signed(std::int64_t value) { Varint(ZigZag(value)); }
    void Double(double value) { Fixed(std::bit_cast<std::uint64_t>(value), 8); }
    void Text(std::string_view text) {
        Varint(text.size());
        out_.append(text);
    }

private:
    std::string& out_;
};

// Reads what ByteWriter wrote; any read past the end or out of its bounds
// leaves the reader failed, and every later read yields nothing.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

    bool Failed() const { return failed_; }
    bool AtEnd() const { return bytes_.empty(); }

    std::uint64_t Fixed(int count) {
        if (!Need(static_cast<std::size_t>(count))) return 0;
        std::uint64_t value = 0;
        for (int i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(Byte(i)) << (8 * i);
        bytes_.remove_prefix(static_cast<std::size_t>(count));
        return value;
    }
    // A value above max fails the reader instead of being clamped, and so does a value not ended
    // within ten bytes.
    std::uint64_t Varint(std::uint64_t max = std::numeric_limits<std::uint64_t>::max()) {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (!Need(1)) return 0;
            const std::uint64_t byte = Byte(0);
            bytes_.remove_prefix(1);
            // The tenth byte has room for one bit only.
            if (shift == 63 && byte > 1) return Fail();
            value |= (byte & 0x7Fu) << shift;
            if (byte < 0x80) return value <= max ? value : Fail();
        }
        return Fail();
    }
    std::int64_t Signed(std::int64_t min, std::int64_t max) {
        const std::int64_t value = UnZigZag(Varint());
        if (value < min || value > max) return static_cast<std::int64_t>(Fail());
        return value;
    }
    double Double() {
        const double value = std::bit_cast<double>(Fixed(8));
        // The value is still returned, and callers learn of the failure through Failed once the
        // entry is done.
        if (!std::isfinite(value)) Fail();
        return value;
    }
    std::string Text(std::uint64_t maxBytes) {
        // A failed or over-long length yields size 0, and Need then fails as well, so no text is
        // copied.
        const auto size = static_cast<std::size_t>(Varint(maxBytes));
        if (!Need(size)) return {};
        std::string text(bytes_.substr(0, size));
        bytes_.remove_prefix(size);
        return text;
    }

    // Emptying the bytes makes every later Need fail, so no read after a failure moves on into the
    // rest of the data.
    std::uint64_t Fail() {
        failed_ = true;
        bytes_ = {};
        return 0;
    }

private:
    bool Need(std::size_t count) {
        if (!failed_ && bytes_.size() >= count) return true;
        Fail();
        return false;
    }
    unsigned char Byte(int index) const { return static_cast<unsigned char>(bytes_[static_cast<std::size_t>(index)]); }

    std::string_view bytes_;
    bool failed_ = false;
};

constexpr std::int64_t kMaxInt64 = std::numeric_limits<std::int64_t>::max();

void WriteDays(ByteWriter& out, const std::vector<TDayEvents>& days) {
    out.Varint(days.size());
    std::int64_t previousLine = 0;
    for (const TDayEvents& day : days) {
        // Start lines are written as differences from the previous record, which keeps them to a
        // few varint bytes.
        out.Signed(day.startLine - previousLine);
        previousLine = day.startLine;
        out.Double(day.date);
        out.Double(day.time);
        for (const ActionKindInfo& kind : kActionKinds) out.Signed(day.*kind.dayCount);
    }
}

std::vector<TDayEvents> ReadDays(ByteReader& in) {
    // The count is bounded before reserving, and zero records fail, so every decoded state has at
    // least one day.
    const std::uint64_t count = in.Varint(kMaxDayRecords);
    if (count == 0) in.Fail();
    std::vector<TDayEvents> days;
    days.reserve(static_cast<std::size_t>(count));
    std::int64_t line = 0;
    for (std::uint64_t i = 0; i < count && !in.Failed(); ++i) {
        TDayEvents day;
        // The step's range keeps the running line within 0..kMaxInt64, so adding the step cannot
        // overflow.
        const std::int64_t step = in.Signed(-line, kMaxInt64 - line);
        day.startLine = line += step;
        day.date = in.Double();
        day.time = in.Double();
        for (const ActionKindInfo& kind : kActionKinds) {
            day.*kind.dayCount = static_cast<std::int32_t>(
                in.Signed(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
        }
        days.push_back(day);
    }
    return days;
}

// Fields are read in the order EncodeReadStateEntry writes them. After the first failure every
// later read yields nothing, and the entry is rejected.
std::optional<LogReadState> ReadEntry(ByteReader& in) {
    LogReadState state;
    state.logPath = in.Text(kMaxPathBytes);
    state.logSize = in.Varint();
    // A resume offset past the recorded log size fails.
    state.resume.byteOffset = in.Varint(state.logSize);
    state.resume.lineIndex = in.Signed(0, kMaxInt64);
    state.resume.head = in.Text(kMaxHeadBytes);
    state.resume.reopenLastDay = in.Varint(1) == 1;
    for (TDateTime& moment : state.lastMoments) moment = in.Double();
    state.days = ReadDays(in);
    if (in.Failed()) return std::nullopt;
    return state;
}

}  // namespace

std::string EncodeReadStateEntry(const LogReadState& state) {
    std::string bytes;
    bytes.reserve(state.logPath.size() + state.resume.head.size() + 48 + state.days.size() * 24);
    ByteWriter out(bytes);
    out.Text(state.logPath);
    out.Varint(state.logSize);
    out.Varint(state.resume.byteOffset);
    out.Signed(state.resume.lineIndex);
    out.Text(state.resume.head);
    out.Varint(state.resume.reopenLastDay ? 1 : 0);
    for (const TDateTime moment : state.lastMoments) out.Double(moment);
    WriteDays(out, state.days);
    return bytes;
}

std::string ComposeReadStateFile(const std::vector<std::string>& entries) {
    std::uint64_t count = 0, entryBytes = 0;
    for (const std::string& entry : entries) {
        // Empty entries are left out of the count, and appending them later adds nothing, so the
        // count and the byte total agree.
        if (entry.empty()) continue;
        ++count;
        entryBytes += entry.size();
    }
    std::string file;
    file.reserve(kHeaderBytes + static_cast<std::size_t>(entryBytes) + kTrailerBytes);
    file.append(kMagic);
    ByteWriter out(file);
    out.Fixed(kReadStateFormat, 4);
    out.Fixed(count, 4);
    out.Fixed(entryBytes, 8);
    for (const std::string& entry : entries) file.append(entry);
    // The check sum covers everything written so far: magic, header and entries.
    out.Fixed(Crc32(file), 4);
    return file;
}

DecodedReadState DecodeReadStateFile(std::string_view bytes) {
    DecodedReadState decoded;
    // Every fault empties the entries, so callers get none unless fault is None; format keeps
    // whatever was read.
    auto fault = [&](ReadStateFault kind) {
        decoded.fault = kind;
        decoded.entries.clear();
        return decoded;
    };
    // A file cut inside its magic word still starts like one.
    if (bytes.size() < kMagic.size()) {
        // E.g. the three bytes "MRL" count as Truncated, while three other bytes count as Foreign.
        return fault(kMagic.substr(0, bytes.size()) == bytes ? ReadStateFault::Truncated : ReadStateFault::Foreign);
    }
    if (bytes.substr(0, kMagic.size()) != kMagic) return fault(ReadStateFault::Foreign);

    ByteReader header(bytes.substr(kMagic.size()));
    decoded.format = static_cast<std::uint32_t>(header.Fixed(4));
    if (header.Failed()) return fault(ReadStateFault::Truncated);
    if (decoded.format < kReadStateFormat) return fault(ReadStateFault::Older);
    if (decoded.format > kReadStateFormat) return fault(ReadStateFault::Newer);
    const std::uint64_t count = header.Fixed(4);
    const std::uint64_t entryBytes = header.Fixed(8);
    if (header.Failed()) return fault(ReadStateFault::Truncated);
    // The header read succeeded, so the file is at least kHeaderBytes long and this cannot
    // underflow.
    const std::uint64_t available = bytes.size() - kHeaderBytes;
    // The rest must be exactly the entry bytes plus the 4-byte trailer. With entryBytes 100, 104
    // bytes passes, 102 is Truncated and 110 is Damaged.
    if (entryBytes > available || available - entryBytes < kTrailerBytes) return fault(ReadStateFault::Truncated);
    if (available - entryBytes > kTrailerBytes) return fault(ReadStateFault::Damaged);

    const std::string_view checked = bytes.substr(0, bytes.size() - kTrailerBytes);
    ByteReader trailer(bytes.substr(checked.size()));
    // The sum is checked before any entry is parsed.
    if (trailer.Fixed(4) != Crc32(checked)) return fault(ReadStateFault::Damaged);

    ByteReader in(checked.substr(kHeaderBytes));
    // Every entry takes at least one byte, so a count above the byte total is damaged, and it
    // cannot drive an oversized reserve.
    if (count > entryBytes) return fault(ReadStateFault::Damaged);
    decoded.entries.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::optional<LogReadState> entry = ReadEntry(in);
        if (!entry) return fault(ReadStateFault::Damaged);
        decoded.entries.push_back(std::move(*entry));
    }
    // Bytes left after the last entry mean the count and the contents disagree.
    if (!in.AtEnd()) return fault(ReadStateFault::Damaged);
    return decoded;
}

}  // namespace marlox
