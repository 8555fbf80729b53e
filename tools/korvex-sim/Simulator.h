#pragma once
// The whole run: account folders, history, ground truth, live appends.

#include <filesystem>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include "AccountLog.h"
#include "GroundTruth.h"
#include "LiveWriter.h"
#include "SimClock.h"
#include "SimOptions.h"
#include "accounts/DateText.h"

namespace marlox::sim {

// A run that cannot go on: folders that cannot be made, logs in the way, a
// truth file that cannot be written.
class SimError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Simulator {
public:
    // Messages for the user (stopped tasks, progress) go to `report`.
    Simulator(const SimOptions& options, DateFormat format, SimClock& clock, std::ostream& report);
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Makes DIR/Korvex/Accounts/<name>/ for every account. Throws SimError.
    void PrepareAccounts();
    // The days before today, ending yesterday.
    void WriteHistory(const StopRequested& stop);
    // Today's lines of the --over-limit accounts, ending now.
    void WriteOverLimitDays();
    void StartLive();
    // One live action. False when no task is left.
    bool LiveStep();
    // StartLive, then actions at the set rate until stopped, the duration is
    // over or no task is left. The truth file is refreshed about once a second.
    void RunLive(const StopRequested& stop);
    // Writes what --cut-lines held back, so every log ends with a whole line.
    void FinishLines();
    // Writes the truth file when one was asked for. Throws SimError.
    void WriteTruth() const;

    std::filesystem::path AccountsDir() const;
    std::int64_t Today() const { return today_; }
    const std::vector<AccountLog>& Accounts() const { return accounts_; }
    const GroundTruth& Truth() const { return truth_; }

private:
    Simulator(const SimOptions& options, DateFormat format, SimClock& clock, std::ostream& report,
              const std::vector<std::string>& names);
    // Never earlier than a moment it gave before, so lines written by
    // different parts of the run keep their order.
    SimMoment Now();

    SimOptions options_;
    DateFormat format_;
    SimClock& clock_;
    std::ostream& report_;
    std::int64_t today_;
    std::vector<AccountLog> accounts_;
    GroundTruth truth_;
    std::unique_ptr<LiveWriter> live_;
    SimMoment lastNow_ = 0;
};

// The program: exit code 0 when done or stopped by a signal, 1 when the run
// could not go on. However the run ends, the held-back rests of cut lines are
// written first and the truth file last.
int RunSimulator(const SimOptions& options, const DateFormat& format, SimClock& clock, std::ostream& out,
                 std::ostream& err, const StopRequested& stop);

}  // namespace marlox::sim
