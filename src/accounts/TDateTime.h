#pragma once
// Moments as the account table keeps them: days since 30 December 1899 as a
// double, the time of day as the fraction, local time throughout.

#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace marlox {

using TDateTime = double;

inline constexpr double kSecondsPerDay = 86400.0;

// Whole days since 1899-12-30 of a proleptic Gregorian date.
std::int64_t DaysFromCivil(int year, int month, int day);
struct CivilDate {
    int year = 1899, month = 12, day = 30;
};
CivilDate CivilFromDays(std::int64_t days);

bool IsValidDate(int year, int month, int day);
int DaysInMonth(int year, int month);

TDateTime EncodeDate(int year, int month, int day);
// Time of day as a fraction of a day, computed the same way everywhere so
// equal clock readings compare equal.
TDateTime EncodeTime(int hour, int minute, int second, int millisecond = 0);
TDateTime FromLocal(const platform::LocalDateTime& moment);

// The calendar day of a moment (its whole part, rounded toward the past).
std::int64_t DayNumber(TDateTime moment);
CivilDate DecodeDate(TDateTime moment);
// Hours, minutes and seconds of a moment's time of day, rounded to the second.
void DecodeTime(TDateTime moment, int& hour, int& minute, int& second);

// The age of `moment` at `now` in whole milliseconds, the clock's resolution.
// Ages are compared in them so that the day fractions' rounding cannot move a
// moment across an edge.
long long AgeInMilliseconds(TDateTime moment, TDateTime now);
// `moment` lies less than `seconds` before `now`: exactly that old is out, a
// moment after `now` in.
bool IsWithinLastSeconds(TDateTime moment, TDateTime now, int seconds);
// More than `seconds` have passed from `moment` to `now`.
bool IsMoreThanSecondsAgo(TDateTime moment, TDateTime now, int seconds);

// "Now" is always passed in so every rule that compares with the clock can be
// tested without waiting.
using Clock = std::function<TDateTime()>;
Clock SystemClock();

}  // namespace marlox
