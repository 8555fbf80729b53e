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

static_assert(ClockTextSeconds(u"23:59:59", u':') == 86399);
static_assert(ClockTextSeconds(u"24:00:00", u':') == kNoTimeOfDay);
static_assert(ClockTextSeconds(u"9:00:00 ", u':') == kNotClockText);
static_assert(ClockTextSeconds(u"09.15.02", u'.') == 9 * 3600 + 15 * 60 + 2);

}  // namespace marlox
