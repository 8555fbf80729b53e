#pragma once
// One simulated account: its Log.txt and whether its task still runs. Every
// write goes through the platform's cooperating append, so a hold taken on
// the log refuses it the way it refuses Korvex PRO.

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "GroundTruth.h"
#include "LogLines.h"

namespace marlox::sim {

class AccountLog {
public:
    AccountLog(std::size_t index, std::string name, std::filesystem::path logPath);

    // Appends the lines in one write and records them in `truth`. When the
    // append fails the task stops: one line goes to `report` and nothing more
    // is written to this log unless the task is restarted.
    bool Append(const std::vector<LogLine>& lines, GroundTruth& truth, std::ostream& report);
    // Starts a stopped task again with `header`, its first line. On success
    // "task restarted: NAME" goes to `report` and appends go on; a refused
    // header leaves the task stopped and says so.
    bool Restart(const LogLine& header, GroundTruth& truth, std::ostream& report);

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
};

// Why an append failed, as the stop message says it.
std::string DescribeAppendFailure(const std::error_code& error);

}  // namespace marlox::sim
