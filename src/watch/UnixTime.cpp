/*
 * Rebuilds the local moment field by field and lets mktime apply the machine's time zone and
 * daylight-saving rules.
 */
#include "watch/UnixTime.h"

#include <ctime>

namespace marlox::watch {

std::optional<double> UnixSecondsOfLocal(TDateTime moment) {
    if (moment == 0) return std::nullopt;
    const CivilDate date = DecodeDate(moment);
    int hour = 0, minute = 0, second = 0;
    DecodeTime(moment, hour, minute, second);
    std::tm local{};
    // std::tm counts years from 1900 and months from 0.
    local.tm_year = date.year - 1900;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;  // the system tells whether daylight saving was in force
    const std::time_t unix = std::mktime(&local);
    // mktime gives -1 when it cannot represent the moment, and that becomes none.
    if (unix == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<double>(unix);
}

}  // namespace marlox::watch
