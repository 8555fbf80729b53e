/*
 * Converts dates and times between text and TDateTime values. A DateFormat reads the regional
 * short date pattern once: it records which of the three fields holds the day, the month and the
 * year, and it takes the first non-letter as the date separator. Its parsers first try a fast path
 * for full-width text. Otherwise they trim spaces, split the text into digit fields with
 * SplitDigitFields and check the ranges. Formatting walks the pattern in runs of one letter. The
 * ISO helpers write fixed-width digits into the caller's buffer, and use snprintf for years
 * outside 0-9999.
 */
#include "accounts/DateText.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace marlox {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

template <typename Char>
std::basic_string_view<Char> TrimSpaces(std::basic_string_view<Char> text) {
    while (!text.empty() && text.front() == Char(' ')) text.remove_prefix(1);
    while (!text.empty() && text.back() == Char(' ')) text.remove_suffix(1);
    return text;
}

// Splits `text` into digit fields at `separator`; each field 1..maxDigits
// ASCII digits. Returns the number of fields, or -1 when the text is not such
// a sequence or has more than `maxFields` fields.
template <typename Char>
int SplitDigitFields(std::basic_string_view<Char> text, char separator, int maxFields, int maxDigits,
                     std::array<int, 3>& values, std::array<int, 3>& digits) {
    int field = 0;
    values = {0, 0, 0};
    digits = {0, 0, 0};
    // Empty text fails at once; text that trims to nothing fails here too.
    if (text.empty()) return -1;
    for (Char c : text) {
        if (c >= Char('0') && c <= Char('9')) {
            // Counting before the check rejects the first digit too many (maxDigits 4 fails at the
            // fifth digit of "12345"); the cap also keeps values far below int overflow.
            if (++digits[field] > maxDigits) return -1;
            values[field] = values[field] * 10 + static_cast<int>(c - Char('0'));
        } else if (c == static_cast<Char>(static_cast<unsigned char>(separator))) {
            // A leading or doubled separator finds an empty field ("1..2" fails at its second
            // '.'). The maxFields test keeps field below 3, the size of the arrays, when maxFields
            // is at most 3.
            if (digits[field] == 0 || field + 1 >= maxFields) return -1;
            ++field;
        } else {
            return -1;
        }
    }
    // A trailing separator leaves an empty last field, so "16.06." fails here.
    if (digits[field] == 0) return -1;
    return field + 1;
}

}  // namespace

DateFormat::DateFormat(const platform::RegionalFormat& format)
    : pattern_(format.shortDatePattern), timeSeparator_(format.timeSeparator) {
    // Fields are numbered in the order their letters first appear: "MM/dd/yyyy" gives month 0, day
    // 1, year 2 and separator '/'. Later repeats of a letter are skipped by the seen flags.
    int order = 0;
    bool seenDay = false, seenMonth = false, seenYear = false, seenSeparator = false;
    for (char c : pattern_) {
        if (c == 'd' && !seenDay) {
            seenDay = true;
            dayField_ = order++;
        } else if (c == 'M' && !seenMonth) {
            seenMonth = true;
            monthField_ = order++;
        } else if (c == 'y' && !seenYear) {
            seenYear = true;
            yearField_ = order++;
        } else if (!IsLetter(c) && !seenSeparator) {
            seenSeparator = true;
            dateSeparator_ = c;
        }
    }
    // If any of the three letters is missing, all three positions are reset, so a partial
    // assignment from the loop never survives.
    if (!(seenDay && seenMonth && seenYear)) {
        // A pattern we cannot read: fall back to the day.month.year order.
        dayField_ = 0;
        monthField_ = 1;
        yearField_ = 2;
    }
}

DateFormat DateFormat::User() { return DateFormat(platform::UserRegionalFormat()); }

template <typename Char>
std::optional<TDateTime> DateFormat::ParseDateImpl(std::basic_string_view<Char> text) const {
    // The form the logs' headers have, every field at its full width (two
    // digits of day and month, four of year), read without the general walk
    // to the same value.
    const bool digitSeparator = dateSeparator_ >= '0' && dateSeparator_ <= '9';
    // Ten characters is two 2-digit fields, one 4-digit field and two separators. A digit
    // separator never takes this path; the general walk checks for digits before it checks for
    // separators, so it rejects such text.
    if (text.size() == 10 && !digitSeparator) {
        std::array<int, 3> width{2, 2, 2};
        // The year's position gets width 4: for "yyyy-MM-dd" the widths are {4,2,2}, and
        // "2016-06-16" reads year 2016 at 0-3, then '-' at 4, month at 5-6, '-' at 7 and day at
        // 8-9.
        width[static_cast<std::size_t>(yearField_)] = 4;
        std::array<int, 3> values{};
        std::size_t at = 0;
        bool fullWidth = true;
        for (std::size_t field = 0; field < 3 && fullWidth; ++field) {
            // A failed check stops both loops through their conditions. A value built from a
            // non-digit is then thrown away, because fullWidth is false.
            if (field > 0) fullWidth = text[at++] == static_cast<Char>(static_cast<unsigned char>(dateSeparator_));
            for (int i = 0; i < width[field] && fullWidth; ++i, ++at) {
                fullWidth = text[at] >= Char('0') && text[at] <= Char('9');
                values[field] = values[field] * 10 + static_cast<int>(text[at] - Char('0'));
            }
        }
        // Text that is not full width falls through to the general walk. For example, " 1.06.2016"
        // has a leading space and is trimmed there.
        if (fullWidth) {
            const int year = values[static_cast<std::size_t>(yearField_)];
            const int month = values[static_cast<std::size_t>(monthField_)];
            const int day = values[static_cast<std::size_t>(dayField_)];
            if (!IsValidDate(year, month, day)) return std::nullopt;
            return EncodeDate(year, month, day);
        }
    }
    std::array<int, 3> values{}, digits{};
    // Exactly three fields of up to four digits each are required; the day and the month are held
    // to two digits below.
    if (SplitDigitFields(TrimSpaces(text), dateSeparator_, 3, 4, values, digits) != 3) return std::nullopt;
    if (digits[dayField_] > 2 || digits[monthField_] > 2) return std::nullopt;
    int year = values[yearField_];
    if (digits[yearField_] == 2) {
        // Two-digit years pivot at 50: "16" gives 2016 and "75" gives 1975. A year of three digits
        // (or one) is rejected.
        year += year < 50 ? 2000 : 1900;
    } else if (digits[yearField_] != 4) {
        return std::nullopt;
    }
    const int month = values[monthField_], day = values[dayField_];
    if (!IsValidDate(year, month, day)) return std::nullopt;
    return EncodeDate(year, month, day);
}

template <typename Char>
std::optional<TDateTime> DateFormat::ParseTimeImpl(std::basic_string_view<Char> text) const {
    // The form every log line has, "hh:mm:ss", without the general walk.
    if (text.size() == 8) {
        // Only "hh:mm:ss" with two digits in each field and the time separator at positions 2 and
        // 5 takes this path.
        const auto digit = [&](std::size_t i) { return text[i] >= Char('0') && text[i] <= Char('9'); };
        const auto separator = static_cast<Char>(static_cast<unsigned char>(timeSeparator_));
        if (digit(0) && digit(1) && text[2] == separator && digit(3) && digit(4) && text[5] == separator && digit(6) &&
            digit(7)) {
            const auto value = [&](std::size_t i) {
                return static_cast<int>(text[i] - Char('0')) * 10 + static_cast<int>(text[i + 1] - Char('0'));
            };
            const int h = value(0), m = value(3), s = value(6);
            // Two digits allow up to 99, so the ranges are checked here.
            if (h > 23 || m > 59 || s > 59) return std::nullopt;
            return EncodeTime(h, m, s);
        }
    }
    std::array<int, 3> values{}, digits{};
    // One to three fields are accepted; SplitDigitFields zeroes the values first, so the missing
    // fields read 0 and "9" gives 09:00:00.
    if (SplitDigitFields(TrimSpaces(text), timeSeparator_, 3, 2, values, digits) < 1) return std::nullopt;
    if (values[0] > 23 || values[1] > 59 || values[2] > 59) return std::nullopt;
    return EncodeTime(values[0], values[1], values[2]);
}

std::optional<TDateTime> DateFormat::ParseDate(std::u16string_view text) const { return ParseDateImpl(text); }
std::optional<TDateTime> DateFormat::ParseDate(std::string_view text) const { return ParseDateImpl(text); }
std::optional<TDateTime> DateFormat::ParseTime(std::u16string_view text) const { return ParseTimeImpl(text); }
std::optional<TDateTime> DateFormat::ParseTime(std::string_view text) const { return ParseTimeImpl(text); }

std::string DateFormat::FormatDate(TDateTime date) const {
    const CivilDate civil = DecodeDate(date);
    std::string out;
    char buffer[16];
    // Walks the pattern in runs of equal characters: "d.M.yy" on 16 June 2016 gives "16.6.16".
    for (std::size_t i = 0; i < pattern_.size();) {
        const char c = pattern_[i];
        std::size_t run = 1;
        while (i + run < pattern_.size() && pattern_[i + run] == c) ++run;
        if (c == 'd' || c == 'M') {
            const int value = c == 'd' ? civil.day : civil.month;
            // Two or more letters pad to two digits; a single letter writes the number as it is.
            std::snprintf(buffer, sizeof buffer, run >= 2 ? "%02d" : "%d", value);
            out += buffer;
        } else if (c == 'y') {
            if (run <= 2) {
                // The year is folded into 0-99, even when it is negative: 2016 gives 16, and -5
                // gives ((-5)+100)%100 = 95.
                std::snprintf(buffer, sizeof buffer, "%02d", ((civil.year % 100) + 100) % 100);
            } else {
                std::snprintf(buffer, sizeof buffer, "%04d", civil.year);
            }
            out += buffer;
        } else {
            // Any other character, including letters other than d, M and y, is copied as many
            // times as it repeats.
            out.append(run, c);
        }
        i += run;
    }
    return out;
}

std::string DateFormat::FormatHourMinute(TDateTime moment) const {
    int h = 0, m = 0, s = 0;
    DecodeTime(moment, h, m, s);
    char buffer[16];
    // Seconds are dropped; hours and minutes are padded to two digits.
    std::snprintf(buffer, sizeof buffer, "%02d%c%02d", h, timeSeparator_, m);
    return buffer;
}

namespace {

// `value` (0 to 10^width - 1) in `width` digits with leading zeros.
void PutDigits(char* at, int value, int width) {
    // Fills from the right, so PutDigits(at, 7, 2) writes "07".
    for (int i = width - 1; i >= 0; --i, value /= 10) at[i] = static_cast<char>('0' + value % 10);
}

}  // namespace

// Written digit by digit: a day listing formats thousands of these.
char* PutIsoDate(char* at, TDateTime date) {
    const CivilDate civil = DecodeDate(date);
    // Years that do not fit in four digits go through snprintf. Its return value, negative on
    // error or the would-be length, is clamped so that the returned end stays inside the buffer.
    if (civil.year < 0 || civil.year > 9999) {
        const int written = std::snprintf(at, kIsoDateBytes, "%04d-%02d-%02d", civil.year, civil.month, civil.day);
        return at + std::clamp(written, 0, static_cast<int>(kIsoDateBytes) - 1);
    }
    PutDigits(at, civil.year, 4);
    at[4] = '-';
    PutDigits(at + 5, civil.month, 2);
    at[7] = '-';
    PutDigits(at + 8, civil.day, 2);
    // Exactly ten characters are written, with no terminating NUL.
    return at + 10;
}

char* PutIsoTime(char* at, TDateTime moment) {
    int h = 0, m = 0, s = 0;
    DecodeTime(moment, h, m, s);
    PutDigits(at, h, 2);
    at[2] = ':';
    PutDigits(at + 3, m, 2);
    at[5] = ':';
    PutDigits(at + 6, s, 2);
    // Always writes eight characters and no terminating NUL.
    return at + kIsoTimeBytes;
}

std::string FormatIsoDate(TDateTime date) {
    char text[kIsoDateBytes];
    // The string is built from the buffer's start to the returned end, so no terminator is needed.
    return std::string(text, PutIsoDate(text, date));
}

std::string FormatIsoTime(TDateTime moment) {
    char text[kIsoTimeBytes];
    return std::string(text, PutIsoTime(text, moment));
}

std::string FormatIsoDateTime(TDateTime moment) { return FormatIsoDate(moment) + " " + FormatIsoTime(moment); }

std::optional<TDateTime> ParseIsoDate(std::string_view text) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The copy gives sscanf a NUL-terminated string, which a string_view does not promise.
    const std::string copy(text);
    // The %c picks up any character left after the day: "2016-06-16x" converts four values and is
    // rejected. As with any %d, leading whitespace and shorter fields such as "2016-6-1" are
    // accepted.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    if (!IsValidDate(y, m, d)) return std::nullopt;
    return EncodeDate(y, m, d);
}

}  // namespace marlox
