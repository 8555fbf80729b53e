/*
 * Adds the user and system CPU time this process has used into one figure in seconds; a failed
 * query gives zero.
 */
#include <sys/resource.h>

#include "platform/platform.h"

namespace marlox::platform {

double ProcessCpuSeconds() {
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace marlox::platform
