#pragma once
// One simulated account: its Log.txt and whether its task still runs. Every
// write goes through the platform's cooperating append, so a hold taken on
// the log refuses it the way it refuses Korvex PRO.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "GroundTruth.h"
#include "LogLines.h"
#include "SimRandom.h"

namespace marlox::sim {

class AccountLog {
public:
    AccountLog(std::size_t index, std::string name, std::filesystem::path logPath);

    // Appends the lines in one write and records them in `truth`. When the
    // append fails the task stops: one line goes to `report` and nothing more
    // is written to this log unless the task is restarted.
    bool Append(const std::vector<LogLine>& lines, GroundTruth& truth, std::ostream& report);
    // Starts a stopped task again with `start`, its first lines. On success
    // "task restarted: NAME" goes to `report` and appends go on; a refused
    // start leaves the task stopped and says so.
    bool Restart(const std::vector<LogLine>& start, GroundTruth& truth, std::ostream& report);

    // From now on every append writes its text only up to a byte drawn from
    // `random`, at least one byte short of its end; the rest goes first into
    // the next append. A line counts in the truth once its line end is
    // written.
    void CutLines(SimRandom random) { cut_ = random; }
    // Writes the rest held back by the last append, stopped task or not. A
    // refused write leaves the last line unfinished and says so in `report`.
    bool FinishLastLine(GroundTruth& truth, std::ostream& report);
    // The moment of the last line begun in the log, if any.
    std::optional<SimMoment> LastLineAt() const { return lastLineAt_; }

    bool Stopped() const { return stopped_; }
    std::size_t Index() const { return index_; }
    const std::string& Name() const { return name_; }
    const std::filesystem::path& LogPath() const { return logPath_; }

private:
    bool Write(const std::vector<LogLine>& lines, GroundTruth& truth, std::error_code& error);

    std::size_t index_;
    std::string name_;
    std::filesystem::path logPath_;
    bool stopped_ = false;
    std::optional<SimRandom> cut_;
    // Bytes held back by the last append, and the lines they finish.
    std::string rest_;
    std::vector<LogLine> unfinished_;
    std::optional<SimMoment> lastLineAt_;
};

// Why an append failed, as the stop message says it.
std::string DescribeAppendFailure(const std::error_code& error);

}  // namespace marlox::sim
