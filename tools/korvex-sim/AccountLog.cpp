#include "AccountLog.h"

#include "platform/platform.h"

namespace marlox::sim {

AccountLog::AccountLog(std::size_t index, std::string name, std::filesystem::path logPath)
    : index_(index), name_(std::move(name)), logPath_(std::move(logPath)) {}

bool AccountLog::Write(const std::vector<LogLine>& lines, GroundTruth& truth, std::error_code& error) {
    std::string bytes;
    for (const LogLine& line : lines) bytes += line.bytes;
    if (!platform::AppendSharedWrite(logPath_, bytes, error)) return false;
    for (const LogLine& line : lines) truth.NoteLine(index_, DayOf(line.at), line.action);
    return true;
}

bool AccountLog::Append(const std::vector<LogLine>& lines, GroundTruth& truth, std::ostream& report) {
    if (stopped_) return false;
    std::error_code error;
    if (!Write(lines, truth, error)) {
        stopped_ = true;
        report << "task stopped: " << name_ << ": " << DescribeAppendFailure(error) << std::endl;
        return false;
    }
    return true;
}

bool AccountLog::Restart(const LogLine& header, GroundTruth& truth, std::ostream& report) {
    if (!stopped_) return true;
    std::error_code error;
    if (!Write({header}, truth, error)) {
        report << "task restart refused: " << name_ << ": " << DescribeAppendFailure(error) << std::endl;
        return false;
    }
    stopped_ = false;
    report << "task restarted: " << name_ << std::endl;
    return true;
}

std::string DescribeAppendFailure(const std::error_code& error) {
    // The platform reports a hold as a refusal to be tried again later;
    // anything else is told as it is.
    if (error == std::errc::resource_unavailable_try_again || error == std::errc::operation_would_block)
        return "log is held";
    return error ? error.message() : "append failed";
}

}  // namespace marlox::sim
