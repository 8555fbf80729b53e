/*
 * Builds a new task for today with exactly the given counts of action lines. The lines are spread
 * evenly over at most kOverLimitSpreadSeconds, ending at now and starting no earlier than today's
 * midnight. The kinds are interleaved so that each kind's last line falls near the end.
 */
#include "OverLimitDay.h"

#include <algorithm>

#include "AccountNames.h"
#include "SimRandom.h"

namespace marlox::sim {

std::vector<LogLine> PlanOverLimitDay(const DayCounts& counts, SimMoment now, const DateFormat& format) {
    // Kinds taken in turns from the end, so the last line of every kind
    // lies among the final lines.
    std::vector<ActionKind> kinds;
    int follows = counts.follows, unfollows = counts.unfollows, likes = counts.likes;
    // With 1 follow, 0 unfollows and 3 likes, the rounds push L F, then L, then L; reversing gives
    // L L F L.
    while (follows > 0 || unfollows > 0 || likes > 0) {
        const auto take = [&kinds](int& left, ActionKind kind) {
            if (left <= 0) return;
            kinds.push_back(kind);
            --left;
        };
        take(likes, ActionKind::Like);
        take(unfollows, ActionKind::Unfollow);
        take(follows, ActionKind::Follow);
    }
    std::reverse(kinds.begin(), kinds.end());

    const SimMoment begin = std::max(StartOfDay(DayOf(now)), now - kOverLimitSpreadSeconds);
    const SimMoment span = now - begin;
    std::vector<LogLine> lines;
    lines.reserve(kinds.size() + 1);
    lines.push_back(TaskHeaderLine(begin, format));
    // Seeded from now, so the same moment gives the same target logins.
    SimRandom random(static_cast<std::uint64_t>(now));
    const auto count = static_cast<SimMoment>(kinds.size());
    for (SimMoment i = 0; i < count; ++i) {
        // Three lines over a span of 100 fall at begin, begin+50 and begin+100. A single line
        // falls at now, and zero counts leave only the header.
        const SimMoment at = count == 1 ? now : begin + span * i / (count - 1);
        lines.push_back(ActionLine(at, format, kinds[static_cast<std::size_t>(i)], MakeTargetLogin(random)));
    }
    return lines;
}

}  // namespace marlox::sim
