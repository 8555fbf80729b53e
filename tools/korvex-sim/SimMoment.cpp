#include "SimMoment.h"

#include <cmath>

namespace marlox::sim {

SimMoment MomentFrom(TDateTime moment) {
    // Clock readings carry whole milliseconds; half a millisecond absorbs the
    // rounding of the day fraction without moving a reading to the next second.
    return static_cast<SimMoment>(std::floor(moment * static_cast<double>(kSecondsPerDay) + 0.0005));
}

TDateTime ToDateTime(SimMoment moment) {
    const int second = SecondOfDay(moment);
    return static_cast<double>(DayOf(moment)) + EncodeTime(second / 3600, second / 60 % 60, second % 60);
}

std::int64_t DayOf(SimMoment moment) {
    const std::int64_t day = moment / kSecondsPerDay;
    return moment % kSecondsPerDay < 0 ? day - 1 : day;
}

int SecondOfDay(SimMoment moment) { return static_cast<int>(moment - StartOfDay(DayOf(moment))); }

SimMoment StartOfDay(std::int64_t day) { return day * kSecondsPerDay; }

}  // namespace marlox::sim
