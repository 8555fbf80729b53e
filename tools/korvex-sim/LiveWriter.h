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
    // after it stopped, with a new task header. Before `restartPercent`
    // percent of the actions the task is started again as well.
    LiveWriter(std::vector<AccountLog>& accounts, const DateFormat& format, std::uint64_t seed, GroundTruth& truth,
               std::ostream& report, std::optional<double> restartAfter = std::nullopt, int restartPercent = 0);

    // Starts the task of every account whose task still runs: a header and
    // its first bracketed line.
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
    // A task header and the task's first bracketed line, as a task starts:
    // the reader takes a day's time from bracketed lines only, so without
    // one a line after midnight would count on the header's day.
    std::vector<LogLine> TaskStart(SimMoment at) const;
    // The log tells days apart by the header dates and by times going back
    // past midnight; a line that neither would place on its day (its task
    // was silent for about a day or more) comes after a new task start.
    bool AppendLine(AccountLog& account, LogLine line);

    std::vector<AccountLog>& accounts_;
    const DateFormat& format_;
    SimRandom random_;
    GroundTruth& truth_;
    std::ostream& report_;
    SimMoment lastStamp_ = 0;
    std::optional<TaskRestarter> restarter_;
    int restartPercent_;
    // Apart from random_, so the restarts leave the actions as they were.
    SimRandom restartRandom_;
};

}  // namespace marlox::sim
