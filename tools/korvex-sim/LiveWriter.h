#pragma once
// The running tasks: each account's live part opens with a task header for
// today, then single lines are appended one at a time as Korvex PRO does.

#include <cstdint>
#include <ostream>
#include <vector>

#include "AccountLog.h"
#include "GroundTruth.h"
#include "SimMoment.h"
#include "SimRandom.h"
#include "accounts/DateText.h"

namespace marlox::sim {

class LiveWriter {
public:
    LiveWriter(std::vector<AccountLog>& accounts, const DateFormat& format, std::uint64_t seed, GroundTruth& truth,
               std::ostream& report);

    // Writes the task header of every account whose task still runs.
    void Start(SimMoment now);
    // One action on one account picked at random, sometimes after a status
    // line. False when no task is left to write to.
    bool Step(SimMoment now);

    bool AnyTaskRunning() const;

private:
    // The wall clock may step back (a time sync); the log's times never do,
    // or the reader would take it for midnight.
    SimMoment Stamp(SimMoment now);
    bool AppendLine(AccountLog& account, LogLine line);

    std::vector<AccountLog>& accounts_;
    const DateFormat& format_;
    SimRandom random_;
    GroundTruth& truth_;
    std::ostream& report_;
    SimMoment lastStamp_ = 0;
};

}  // namespace marlox::sim
