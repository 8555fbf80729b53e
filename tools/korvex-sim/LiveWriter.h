#pragma once
// The running tasks: each account's live part opens with a task header for
// today, then single lines are appended one at a time as Korvex PRO does.

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "AccountLog.h"
#include "GroundTruth.h"
#include "SimMoment.h"
#include "SimRandom.h"
#include "TaskRestarter.h"
#include "accounts/DateText.h"

namespace marlox::sim {

class LiveWriter {
public:
    // With `restartAfter`, a stopped task starts again that many seconds
    // after it stopped, with a new task header.
    LiveWriter(std::vector<AccountLog>& accounts, const DateFormat& format, std::uint64_t seed, GroundTruth& truth,
               std::ostream& report, std::optional<double> restartAfter = std::nullopt);

    // Writes the task header of every account whose task still runs.
    void Start(SimMoment now);
    // The restarts that are due at `elapsed` (seconds on a steady clock),
    // then one action on one running account picked at random, sometimes
    // after a status line. False when no task is left to write to and none
    // will be restarted.
    bool Step(SimMoment now, double elapsed);

    bool AnyTaskRunning() const;

private:
    // The wall clock may step back (a time sync); the log's times never do,
    // or the reader would take it for midnight.
    SimMoment Stamp(SimMoment now);
    bool StillWorking() const;
    bool AppendLine(AccountLog& account, LogLine line);

    std::vector<AccountLog>& accounts_;
    const DateFormat& format_;
    SimRandom random_;
    GroundTruth& truth_;
    std::ostream& report_;
    SimMoment lastStamp_ = 0;
    std::optional<TaskRestarter> restarter_;
};

}  // namespace marlox::sim
