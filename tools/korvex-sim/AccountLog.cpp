/*
 * Appends simulated action lines to one account's log and tells the ground truth only about lines
 * whose bytes have fully reached the file. Write can stop a batch partway through a line, at a cut
 * drawn from cut_. It keeps the unwritten bytes in rest_ and the cut-off lines in unfinished_, and
 * writes those bytes first on the next call. Append stops the task on its first failed write, and
 * the task stays stopped until Restart writes its start lines. FinishLastLine writes out any tail
 * that is still pending.
 */
#include "AccountLog.h"

#include "platform/platform.h"

namespace marlox::sim {

AccountLog::AccountLog(std::size_t index, std::string name, std::filesystem::path logPath)
    : index_(index), name_(std::move(name)), logPath_(std::move(logPath)) {}

bool AccountLog::Write(const std::vector<LogLine>& lines, GroundTruth& truth, std::error_code& error) {
    std::string text;
    for (const LogLine& line : lines) text += line.bytes;
    std::size_t cut = text.size();
    // When there are at least two bytes, the cut falls strictly inside the text, so part is
    // written now and part is held back. For example, with lines of 10 and 12 bytes and a cut of
    // 15, the first line is noted, the second goes to unfinished_, and its last 7 bytes stay in
    // rest_.
    if (cut_ && text.size() > 1)
        cut = static_cast<std::size_t>(cut_->Between(1, static_cast<std::int64_t>(text.size()) - 1));
    // With nothing pending and nothing new, the file is left untouched.
    if (rest_.empty() && text.empty()) return true;
    if (!platform::AppendSharedWrite(logPath_, rest_ + text.substr(0, cut), error)) return false;

    // The bytes from rest_ just written complete the lines held back last time, so only now are
    // they counted.
    for (const LogLine& line : unfinished_) truth.NoteLine(index_, DayOf(line.at), line.action);
    unfinished_.clear();
    std::size_t end = 0;
    for (const LogLine& line : lines) {
        end += line.bytes.size();
        if (end <= cut) {
            truth.NoteLine(index_, DayOf(line.at), line.action);
        } else {
            unfinished_.push_back(line);
        }
    }
    // If the append fails, the code returns before this point, so rest_ and unfinished_ stay as
    // they were and the same tail is offered again on the next call.
    rest_ = text.substr(cut);
    if (!lines.empty()) lastLineAt_ = lines.back().at;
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

// A task that is not stopped writes nothing here and counts as restarted.
bool AccountLog::Restart(const std::vector<LogLine>& start, GroundTruth& truth, std::ostream& report) {
    if (!stopped_) return true;
    std::error_code error;
    if (!Write(start, truth, error)) {
        report << "task restart refused: " << name_ << ": " << DescribeAppendFailure(error) << std::endl;
        return false;
    }
    stopped_ = false;
    report << "task restarted: " << name_ << std::endl;
    return true;
}

// FinishLastLine is an empty Write: it sends only rest_ and so completes every line held back.
bool AccountLog::FinishLastLine(GroundTruth& truth, std::ostream& report) {
    if (rest_.empty()) return true;
    std::error_code error;
    if (!Write({}, truth, error)) {
        report << "last line left unfinished: " << name_ << ": " << DescribeAppendFailure(error) << std::endl;
        return false;
    }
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
