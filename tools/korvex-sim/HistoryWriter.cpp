/*
 * Plans past task blocks for a range of days and then appends them to a log. PlanHistory gives
 * each day one to three tasks and moves a shared cursor, so each task starts after the last line
 * of the block before it. It marks some days whose last task runs past midnight. PlanWorkingTask
 * fills a task with status lines, pauses and actions up to a stop moment. PlanFailedTask writes a
 * header and two failure lines. WriteHistory appends one block per call.
 */
#include "HistoryWriter.h"

#include <algorithm>
#include <optional>

#include "AccountNames.h"

namespace marlox::sim {

namespace {

constexpr SimMoment kHour = 3600;
constexpr SimMoment kMinute = 60;

enum class TaskProfile { FollowAndLike, Likes, Unfollow };

struct TaskLimits {
    SimMoment start = 0;
    // No line is written after this moment.
    SimMoment stopAt = 0;
    // The task keeps going at least until here, whatever its action count.
    std::optional<SimMoment> runUntil;
};

TaskProfile PickProfile(SimRandom& random) {
    // Out of the rolls 0..99, 45 give follow-and-like, 30 give likes and 25 give unfollow.
    const auto roll = random.Between(0, 99);
    if (roll < 45) return TaskProfile::FollowAndLike;
    if (roll < 75) return TaskProfile::Likes;
    return TaskProfile::Unfollow;
}

ActionKind MainAction(TaskProfile profile) {
    switch (profile) {
        case TaskProfile::FollowAndLike:
            return ActionKind::Follow;
        case TaskProfile::Likes:
            return ActionKind::Like;
        case TaskProfile::Unfollow:
            return ActionKind::Unfollow;
    }
    // Reached only for a value outside the three enumerators.
    return ActionKind::Follow;
}

TaskBlock PlanWorkingTask(const TaskLimits& limits, const DateFormat& format, SimRandom& random) {
    TaskBlock block;
    block.push_back(TaskHeaderLine(limits.start, format));
    SimMoment t = limits.start + random.Between(0, 4);
    block.push_back(StatusLine(t, format, kFetchingUsers));
    t += random.Between(2, 15);
    block.push_back(StatusLine(t, format, FoundUsersText(static_cast<int>(random.Between(40, 400)))));

    const TaskProfile profile = PickProfile(random);
    const auto wanted = random.Between(8, 60);
    std::int64_t done = 0;
    // The loop ends only once the wanted number of main actions is done and, when runUntil is set,
    // t has reached it. So a crossing task keeps writing past midnight even after its quota. Extra
    // likes, skipped private profiles and pauses do not count toward done.
    while (done < wanted || (limits.runUntil && t < *limits.runUntil)) {
        t += random.Between(5, 45);
        // Reaching stopAt returns at once, without the finished line.
        if (t > limits.stopAt) return block;
        const std::string login = MakeTargetLogin(random);
        if (random.Chance(6)) {
            block.push_back(StatusLine(t, format, PrivateProfileText(login)));
            continue;
        }
        if (random.Chance(5)) {
            static const std::vector<int> kPauses = {30, 60, 120, 300};
            const int pause = random.Pick(kPauses);
            block.push_back(StatusLine(t, format, PauseText(pause)));
            // The clock moves on by the pause after the pause line is written.
            t += pause;
            continue;
        }
        if (random.Chance(1)) {
            block.push_back(StatusLine(t, format, kHourlyLimitWait));
            t += random.Between(10 * kMinute, 30 * kMinute);
            continue;
        }
        block.push_back(ActionLine(t, format, MainAction(profile), login));
        ++done;
        // About half of the follows are followed by a like of the same login 2..8 seconds later,
        // each checked against stopAt.
        if (profile == TaskProfile::FollowAndLike && random.Chance(50)) {
            t += random.Between(2, 8);
            if (t > limits.stopAt) return block;
            block.push_back(ActionLine(t, format, ActionKind::Like, login));
        }
    }
    t += random.Between(1, 5);
    // The finished line is written only if it still fits before stopAt.
    if (t <= limits.stopAt) block.push_back(StatusLine(t, format, kTaskFinished));
    return block;
}

// A task that never gets going: a day can end up with no action at all.
TaskBlock PlanFailedTask(SimMoment start, const DateFormat& format, SimRandom& random) {
    TaskBlock block;
    block.push_back(TaskHeaderLine(start, format));
    SimMoment t = start + random.Between(0, 3);
    block.push_back(StatusLine(t, format, kLoginFailed));
    t += random.Between(0, 2);
    block.push_back(StatusLine(t, format, kTaskStopped));
    return block;
}

}  // namespace

std::vector<TaskBlock> PlanHistory(std::int64_t firstDay, std::int64_t lastDay, const DateFormat& format,
                                   SimRandom& random) {
    std::vector<TaskBlock> tasks;
    if (lastDay < firstDay) return tasks;

    // The last day never crosses midnight: the next day is today, whose live
    // lines must come after every history line.
    std::vector<bool> crossesMidnight(static_cast<std::size_t>(lastDay - firstDay + 1), false);
    bool anyCrossing = false;
    // The loop stops before lastDay, so the last entry stays false.
    for (std::int64_t day = firstDay; day < lastDay; ++day) {
        const bool crosses = random.Chance(30);
        crossesMidnight[static_cast<std::size_t>(day - firstDay)] = crosses;
        anyCrossing = anyCrossing || crosses;
    }
    // If no day was drawn, one of firstDay..lastDay-1 is forced to cross; with a single day
    // nothing is forced.
    if (!anyCrossing && lastDay > firstDay)
        crossesMidnight[random.Below(static_cast<std::size_t>(lastDay - firstDay))] = true;

    SimMoment cursor = StartOfDay(firstDay);
    for (std::int64_t day = firstDay; day <= lastDay; ++day) {
        const SimMoment dayStart = StartOfDay(day);
        const SimMoment dayEnd = dayStart + kSecondsPerDay - 1;
        const bool crossing = crossesMidnight[static_cast<std::size_t>(day - firstDay)];
        const auto taskCount = random.Between(1, 3);
        // A day's first task starts at the later of two moments: 10 to 60 minutes after the
        // previous line, or 06:00 to 10:00 of that day. So a day that follows a crossing task
        // starts after that task's last line, which fell past midnight.
        SimMoment t =
            std::max(cursor + random.Between(10 * kMinute, kHour), dayStart + random.Between(6 * kHour, 10 * kHour));

        // A failed day happens only when the day has one task and does not cross midnight, and
        // then on Chance(10).
        if (taskCount == 1 && !crossing && random.Chance(10)) {
            tasks.push_back(PlanFailedTask(t, format, random));
            cursor = tasks.back().back().at;
            continue;
        }
        for (std::int64_t i = 0; i < taskCount; ++i) {
            TaskLimits limits;
            if (crossing && i == taskCount - 1) {
                // Earlier tasks of this day end by 22:00, well before this start.
                limits.start =
                    std::max(cursor + kMinute, dayStart + kSecondsPerDay - random.Between(10 * kMinute, 35 * kMinute));
                // The crossing task starts 10 to 35 minutes before midnight, or one minute after
                // the cursor if that is later. It must run until 1 to 20 minutes past midnight,
                // and it may go on for three more hours.
                limits.runUntil = dayStart + kSecondsPerDay + random.Between(kMinute, 20 * kMinute);
                limits.stopAt = *limits.runUntil + 3 * kHour;
            } else {
                limits.start = t;
                limits.stopAt = crossing ? dayStart + 22 * kHour : dayEnd;
                // A task that would start within ten minutes of its stop moment is skipped.
                // Because t is not moved, every later task of that day is skipped too.
                if (limits.start > limits.stopAt - 10 * kMinute) continue;
            }
            tasks.push_back(PlanWorkingTask(limits, format, random));
            cursor = tasks.back().back().at;
            // The next task starts 30 minutes to 3 hours after this block's last line.
            t = cursor + random.Between(30 * kMinute, 3 * kHour);
        }
    }
    return tasks;
}

void WriteHistory(AccountLog& log, const std::vector<TaskBlock>& tasks, GroundTruth& truth, std::ostream& report) {
    for (const TaskBlock& task : tasks) {
        if (!log.Append(task, truth, report)) return;
    }
}

}  // namespace marlox::sim
