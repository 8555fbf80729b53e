/*
 * Converts between proleptic Gregorian dates, clock readings and TDateTime day counts. The
 * calendar arithmetic is done in whole days from 1970-01-01 and shifted by kEpochShift at the
 * boundary. DecodeDate and DecodeTime split a moment into its floored day and its rounded second,
 * and SystemClock reads the local clock through the platform layer.
 */
#include "accounts/TDateTime.h"

#include <cmath>

namespace marlox {

namespace {
// 1899-12-30 counted from 1970-01-01.
constexpr std::int64_t kEpochShift = -25569;

// Howard Hinnant's days-from-civil, counted from 1970-01-01.
std::int64_t DaysFrom1970(std::int64_t y, unsigned m, unsigned d) {
    // Counts years from March, so 29 February falls at the end of a counting year and January and
    // February belong to the previous one.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}
}  // namespace

std::int64_t DaysFromCivil(int year, int month, int day) {
    // Subtracting the negative shift adds 25569 days, so 1970-01-01 gives 25569 and 1899-12-30
    // gives 0.
    return DaysFrom1970(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochShift;
}

CivilDate CivilFromDays(std::int64_t days) {
    std::int64_t z = days + kEpochShift + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<int>(y + (m <= 2)), static_cast<int>(m), static_cast<int>(d)};
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

TDateTime EncodeDate(int year, int month, int day) { return static_cast<double>(DaysFromCivil(year, month, day)); }

TDateTime EncodeTime(int hour, int minute, int second, int millisecond) {
    // The reading is summed in whole milliseconds and divided once, so two equal readings yield
    // the same double.
    return (static_cast<double>(hour) * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) /
           (kSecondsPerDay * 1000.0);
}

TDateTime FromLocal(const platform::LocalDateTime& moment) {
    return EncodeDate(moment.year, moment.month, moment.day) +
           EncodeTime(moment.hour, moment.minute, moment.second, moment.millisecond);
}

// Floor rather than truncation: -0.25, six hours before the epoch, belongs to day -1.
std::int64_t DayNumber(TDateTime moment) { return static_cast<std::int64_t>(std::floor(moment)); }

CivilDate DecodeDate(TDateTime moment) { return CivilFromDays(DayNumber(moment)); }

void DecodeTime(TDateTime moment, int& hour, int& minute, int& second) {
    const double fraction = moment - std::floor(moment);
    auto total = static_cast<long>(std::llround(fraction * kSecondsPerDay));
    // A fraction that rounds up to a full day, e.g. 23:59:59.6, is held at 23:59:59, so the time
    // never spills into the next day.
    if (total >= 86400) total = 86399;
    hour = static_cast<int>(total / 3600);
    minute = static_cast<int>(total / 60 % 60);
    second = static_cast<int>(total % 60);
}

Clock SystemClock() {
    return [] { return FromLocal(platform::LocalNow()); };
}

}  // namespace marlox
