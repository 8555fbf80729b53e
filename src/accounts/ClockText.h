#pragma once
// The "hh:mm:ss" time at the start of nearly every log line, with two-digit
// fields and the regional time separator, read without the general time
// parser. One rule for the scanner's bytes and the reader's UTF-16 units.

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace marlox {

inline constexpr int kNotClockText = -2;  // not of the form: the general parser decides
inline constexpr int kNoTimeOfDay = -1;   // of the form, but past 23:59:59

namespace clock_detail {

// Whether the eight bytes at `t` are "dd<sep>dd<sep>dd" with ASCII digits,
// tested as one 64-bit word (little-endian byte order).
inline bool IsClockWord(const unsigned char* t, unsigned char separator) {
    std::uint64_t word = 0;
    std::memcpy(&word, t, 8);
    constexpr std::uint64_t kDigitBytes = 0xFFFF00FFFF00FFFFull;  // bytes 0,1,3,4,6,7
    const std::uint64_t digits = word & kDigitBytes;
    // Each digit byte is 0x30..0x39: high nibble 3, and adding 6 keeps it there.
    const bool allDigits = (digits & 0xF0F000F0F000F0F0ull) == 0x3030003030003030ull &&
                           ((digits + 0x0606000606000606ull) & 0xF0F000F0F000F0F0ull) == 0x3030003030003030ull;
    const std::uint64_t separators = static_cast<std::uint64_t>(separator) << 16 | static_cast<std::uint64_t>(separator)
                                                                                       << 40;
    return allDigits && (word & ~kDigitBytes) == separators;
}

}  // namespace clock_detail

// Whether the eight characters at `t` are "dd<sep>dd<sep>dd" with ASCII digits.
template <class Unit>
constexpr bool IsClockText(const Unit* t, Unit separator) {
    if constexpr (std::is_same_v<Unit, unsigned char> && std::endian::native == std::endian::little) {
        if (!std::is_constant_evaluated()) return clock_detail::IsClockWord(t, separator);
    }
    const auto digit = [](Unit c) { return c >= Unit{'0'} && c <= Unit{'9'}; };
    return digit(t[0]) && digit(t[1]) && t[2] == separator && digit(t[3]) && digit(t[4]) && t[5] == separator &&
           digit(t[6]) && digit(t[7]);
}

// The eight characters at `t` as seconds of the day; kNotClockText when they
// are not "hh<sep>mm<sep>ss", kNoTimeOfDay when they are but name no time.
template <class Unit>
constexpr int ClockTextSeconds(const Unit* t, Unit separator) {
    if (!IsClockText(t, separator)) return kNotClockText;
    const auto field = [t](int i) { return (t[i] - Unit{'0'}) * 10 + (t[i + 1] - Unit{'0'}); };
    const int h = field(0), m = field(3), s = field(6);
    if (h > 23 || m > 59 || s > 59) return kNoTimeOfDay;
    return h * 3600 + m * 60 + s;
}

// The eight bytes of a clock text read as one big-endian number. For texts
// with the same separator the earlier time is the smaller key, so the reader
// orders times without working out their seconds.
using ClockKey = std::uint64_t;

constexpr ClockKey FromBigEndian(std::uint64_t raw) {
    if constexpr (std::endian::native == std::endian::big) return raw;
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(raw);
#else
    raw = ((raw & 0x00FF00FF00FF00FFull) << 8) | ((raw >> 8) & 0x00FF00FF00FF00FFull);
    raw = ((raw & 0x0000FFFF0000FFFFull) << 16) | ((raw >> 16) & 0x0000FFFF0000FFFFull);
    return (raw << 32) | (raw >> 32);
#endif
}

inline ClockKey ClockKeyAt(const unsigned char* t) {
    std::uint64_t raw = 0;
    std::memcpy(&raw, t, 8);
    return FromBigEndian(raw);
}

// The key the clock text of `seconds` (0 to 86399) would have.
constexpr ClockKey ClockKeyOfSeconds(int seconds, unsigned char separator) {
    const int fields[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
    ClockKey key = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) key = key << 8 | separator;
        key =
            key << 16 | static_cast<ClockKey>('0' + fields[i] / 10) << 8 | static_cast<ClockKey>('0' + fields[i] % 10);
    }
    return key;
}

// Reads the key of the clock text at `t` and tells whether it is
// "hh<sep>mm<sep>ss" with ASCII digits and names a time of day. All bytes are tested at once: XOR with
// "00<sep>00<sep>00" turns each digit into its value and a right separator into 0, anything else into a byte above its
// field's bound (2 for the tens of the hours, 5 for the tens of the minutes and the seconds, 9 for the units, 0 for a
// separator), and adding 0x7F less the bound lifts just those to 0x80 or above.
class ClockKeyReader {
public:
    explicit constexpr ClockKeyReader(unsigned char separator) : zeros_(ClockKeyOfSeconds(0, separator)) {}

    bool Read(const unsigned char* t, ClockKey& key) const {
        constexpr ClockKey kRaise = 0x7D767F7A767F7A76ull;
        constexpr ClockKey kHigh = 0x8080808080808080ull;
        key = ClockKeyAt(t);
        const ClockKey values = key ^ zeros_;
        return ((((values + kRaise) | values) & kHigh) == 0) & ((values >> 48) <= 0x0203);  // hours up to 23
    }

private:
    ClockKey zeros_;
};

// The key of the clock text at `t` when it names a time of day; 0 otherwise
// (no clock text has the key 0).
inline ClockKey TimeOfDayKeyAt(const unsigned char* t, unsigned char separator) {
    ClockKey key = 0;
    return ClockKeyReader(separator).Read(t, key) ? key : 0;
}

// Seconds of the day of a clock text's key.
constexpr int SecondsOfClockKey(ClockKey key) {
    const auto field = [key](int shift) {
        return static_cast<int>((key >> (shift + 8)) & 0xFF) * 10 + static_cast<int>((key >> shift) & 0xFF) - '0' * 11;
    };
    return field(48) * 3600 + field(24) * 60 + field(0);
}

// The hour (0 to 23) of a clock text's key: its first two digits.
constexpr int HourOfClockKey(ClockKey key) {
    return static_cast<int>(key >> 56) * 10 + static_cast<int>((key >> 48) & 0xFF) - '0' * 11;
}

static_assert(ClockTextSeconds(u"23:59:59", u':') == 86399);
static_assert(ClockKeyOfSeconds(9 * 3600 + 15 * 60 + 2, ':') == 0x30393A31353A3032ull);  // "09:15:02"
static_assert(SecondsOfClockKey(ClockKeyOfSeconds(86399, '.')) == 86399);
static_assert(HourOfClockKey(ClockKeyOfSeconds(86399, '.')) == 23);
static_assert(HourOfClockKey(ClockKeyOfSeconds(10 * 3600 - 1, ':')) == 9);
static_assert(HourOfClockKey(ClockKeyOfSeconds(0, ':')) == 0);
static_assert(ClockTextSeconds(u"24:00:00", u':') == kNoTimeOfDay);
static_assert(ClockTextSeconds(u"9:00:00 ", u':') == kNotClockText);
static_assert(ClockTextSeconds(u"09.15.02", u'.') == 9 * 3600 + 15 * 60 + 2);

}  // namespace marlox
