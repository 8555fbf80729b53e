// The user's date and time formats and the local clock on POSIX systems.

#include <langinfo.h>
#include <locale.h>
#include <time.h>

#include "platform/platform.h"
#include "platform/posix/StrftimePattern.h"

namespace marlox::platform {

RegionalFormat UserRegionalFormat() {
    RegionalFormat format;
    // The LC_TIME locale is read without setlocale, which would change the
    // whole process's locale.
    const locale_t locale = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr)) return format;
    const char* dateFormat = nl_langinfo_l(D_FMT, locale);
    const char* timeFormat = nl_langinfo_l(T_FMT, locale);
    if (dateFormat != nullptr) {
        std::string pattern = posix::PatternFromStrftime(dateFormat);
        if (!pattern.empty()) format.shortDatePattern = std::move(pattern);
    }
    if (timeFormat != nullptr) format.timeSeparator = posix::TimeSeparatorFromStrftime(timeFormat);
    freelocale(locale);
    return format;
}

LocalDateTime LocalNow() {
    LocalDateTime now;
    timespec clock{};
    if (clock_gettime(CLOCK_REALTIME, &clock) != 0) return now;
    tm local{};
    if (localtime_r(&clock.tv_sec, &local) == nullptr) return now;
    now.year = local.tm_year + 1900;
    now.month = local.tm_mon + 1;
    now.day = local.tm_mday;
    now.hour = local.tm_hour;
    now.minute = local.tm_min;
    // A leap second reads as the last ordinary second of its minute.
    now.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    now.millisecond = static_cast<int>(clock.tv_nsec / 1000000);
    return now;
}

}  // namespace marlox::platform
