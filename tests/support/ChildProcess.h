#pragma once
// A program run by a test as a separate process, its standard output and
// error read line by line with a deadline. POSIX only.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marlox::testing {

using Deadline = std::chrono::steady_clock::time_point;

// `seconds` from now: generous, since tests share a busy machine.
Deadline DeadlineIn(double seconds);

class ChildProcess {
public:
    // Starts `program` with `args`. Throws std::runtime_error when it cannot.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args);
    // A process still running is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line, after the last one found, that contains `text`; nothing
    // when the deadline passes or the output ends first.
    std::optional<std::string> WaitForLine(std::string_view text, Deadline deadline);
    // Everything written so far, for failure messages.
    std::string Output() const;

    void Signal(int signalNumber);
    // The exit code once the process has ended; nothing when the deadline
    // passes first, or when a signal ended it.
    std::optional<int> WaitForExit(Deadline deadline);

private:
    // Reads what has arrived, waiting at most until `deadline`: the bytes
    // read, 0 when none came, -1 once the output has ended.
    int ReadSome(Deadline deadline);

    pid_t pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
    bool reaped_ = false;
    int status_ = 0;
    std::string partial_;
    std::vector<std::string> lines_;
    std::size_t nextLine_ = 0;
};

}  // namespace marlox::testing
