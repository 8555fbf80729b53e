/*
 * Reports the process's CPU time so far, kernel plus user, in seconds, or 0 if the query fails;
 * 25,000,000 ticks read as 2.5 seconds.
 */
#include <windows.h>

#include "platform/platform.h"

namespace marlox::platform {

double ProcessCpuSeconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto seconds = [](const FILETIME& time) {
        const ULONGLONG ticks = (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
        return static_cast<double>(ticks) / 1e7;  // 100 ns ticks
    };
    return seconds(kernel) + seconds(user);
}

}  // namespace marlox::platform
