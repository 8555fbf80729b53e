/*
 * Spaces reads of a log at least ten seconds apart and tells how long a caller must wait.
 */
#include "accounts/ReadThrottle.h"

#include <algorithm>
#include <cmath>

namespace marlox {

bool IsReadThrottled(TDateTime lastRead, TDateTime now) { return lastRead >= now - kReadThrottle; }

int MillisecondsUntilReadable(TDateTime lastRead, TDateTime now) {
    if (!IsReadThrottled(lastRead, now)) return 0;
    constexpr double kMsPerDay = kSecondsPerDay * 1000.0;
    constexpr double kLongestMs = kReadThrottle * kMsPerDay;
    // E.g. a lastRead 3 s before now gives 7000 + 50 ms, and a lastRead ahead of now is capped at
    // 10050.
    const double remaining = std::min((lastRead + kReadThrottle - now) * kMsPerDay, kLongestMs);
    return static_cast<int>(std::ceil(std::max(remaining, 0.0))) + kReadableMarginMs;
}

}  // namespace marlox
