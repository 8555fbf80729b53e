#pragma once
// Dates and times as text in the user's regional format. The parsers are
// lenient the way a classic desktop date parser is, and no more than that.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "accounts/TDateTime.h"
#include "platform/platform.h"

namespace marlox {

// A regional format digested for parsing: the order of day, month and year and
// the separators.
class DateFormat {
public:
    explicit DateFormat(const platform::RegionalFormat& format);
    static DateFormat User();

    // Three fields of ASCII digits joined by the date separator, in the
    // pattern's order: day and month of 1 or 2 digits, year of 2 or 4 (00-49
    // is 2000-2049, 50-99 is 1950-1999), a day that exists. Spaces (U+0020)
    // at both ends are ignored.
    std::optional<TDateTime> ParseDate(std::u16string_view text) const;
    std::optional<TDateTime> ParseDate(std::string_view asciiText) const;
    // One to three fields of 1 or 2 ASCII digits joined by the time separator
    // (hh:mm:ss, hh:mm, hh), hours 0-23, minutes and seconds 0-59.
    std::optional<TDateTime> ParseTime(std::u16string_view text) const;
    std::optional<TDateTime> ParseTime(std::string_view asciiText) const;

    // A date in the short date pattern ("dd.MM.yyyy" gives 16.06.2016).
    std::string FormatDate(TDateTime date) const;
    // A moment as "HH:MM" with the time separator, as Korvex PRO's task
    // headers write it.
    std::string FormatHourMinute(TDateTime moment) const;

    const std::string& Pattern() const { return pattern_; }
    char DateSeparator() const { return dateSeparator_; }
    char TimeSeparator() const { return timeSeparator_; }

private:
    template <typename Char>
    std::optional<TDateTime> ParseDateImpl(std::basic_string_view<Char> text) const;
    template <typename Char>
    std::optional<TDateTime> ParseTimeImpl(std::basic_string_view<Char> text) const;

    std::string pattern_;
    char dateSeparator_ = '.';
    char timeSeparator_ = ':';
    // Position of day, month and year among the three fields.
    int dayField_ = 0, monthField_ = 1, yearField_ = 2;
};

// ISO forms used by the command line: 2016-06-16, 09:15:02, 2016-06-16 09:15:02.
std::string FormatIsoDate(TDateTime date);
std::string FormatIsoTime(TDateTime moment);
// The same written at `at`, which has room for kIsoDateBytes or
// kIsoTimeBytes; they return the end of what they wrote.
inline constexpr std::size_t kIsoDateBytes = 40;  // a year of any int fits
inline constexpr std::size_t kIsoTimeBytes = 8;
char* PutIsoDate(char* at, TDateTime date);
char* PutIsoTime(char* at, TDateTime moment);
std::string FormatIsoDateTime(TDateTime moment);
std::optional<TDateTime> ParseIsoDate(std::string_view text);

}  // namespace marlox
