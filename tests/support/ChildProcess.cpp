/*
 * Starts a program as a child process whose standard output and error share one pipe, then reads
 * that pipe under steady-clock deadlines and splits it into lines. ReadSome is the only reader: it
 * fills `lines_` and keeps an unfinished tail in `partial_`. WaitForLine scans `lines_` from
 * `nextLine_` and calls ReadSome when it needs more. WaitForExit also drains the pipe while it
 * polls for the exit, and drains it again afterwards. The destructor kills and reaps a child that
 * was never reaped, so the process does not outlive the object.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace marlox::testing {

namespace {

// Clamps the poll timeout to 0..1000 ms, so one poll waits at most a second and the value always
// fits an int. A deadline 2.5 s away gives 1000, and one already past gives 0, which makes poll
// return at once.
int MillisecondsUntil(Deadline deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<long long>(left.count(), 1000));
}

}  // namespace

// Converts fractional seconds to the clock's own duration; for example 0.01 becomes ten
// milliseconds from now.
Deadline DeadlineIn(double seconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& args) {
    int fds[2];
    // Both ends are close-on-exec. The descriptors that dup2 makes in the child do not carry the
    // flag, so the child keeps its stdout and stderr, and the original pipe ends close at exec.
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and error go to the same write end, so their lines arrive in the order the
    // child wrote them.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);

    // argv[0] is the program path. `argvText` owns the strings that `argv` points into, so it must
    // live until posix_spawn has returned.
    std::vector<std::string> argvText{program.string()};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText) argv.push_back(arg.data());
    argv.push_back(nullptr);

    // posix_spawn reports failure through its return value, not errno, so the message is built
    // from `rc`.
    const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own copy of the write end. Otherwise read would never return 0
    // after the child exits, because a writer would still be open.
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(rc));
    }
    output_ = fds[0];
}

// SIGKILL followed by a blocking waitpid, retried when a signal interrupts it, leaves no zombie
// behind.
ChildProcess::~ChildProcess() {
    if (!reaped_) {
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (output_ >= 0) close(output_);
}

// Returns -1 without polling once the output has ended. A poll timeout or poll error counts as
// "nothing came" (0), and so does an interrupted read.
int ChildProcess::ReadSome(Deadline deadline) {
    if (ended_) return -1;
    pollfd fd{output_, POLLIN, 0};
    const int ready = poll(&fd, 1, MillisecondsUntil(deadline));
    if (ready <= 0) return 0;
    char buffer[4096];
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got < 0) return errno == EINTR || errno == EAGAIN ? 0 : -1;
    // A read of 0 means every writer has closed. An unterminated tail becomes the last line, so
    // output that does not end in a newline is still kept.
    if (got == 0) {
        ended_ = true;
        if (!partial_.empty()) lines_.push_back(std::move(partial_));
        partial_.clear();
        return -1;
    }
    partial_.append(buffer, static_cast<std::size_t>(got));
    // Moves each complete line out of `partial_` and leaves the rest there. For example "ab\ncd"
    // gives the line "ab" and leaves "cd". A CR before the LF stays in the line.
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
        lines_.push_back(partial_.substr(0, end));
        partial_.erase(0, end + 1);
    }
    return static_cast<int>(got);
}

// Lines that do not match are passed over for good: `nextLine_` moves past them and past the
// match, so the next call starts after the line returned here.
std::optional<std::string> ChildProcess::WaitForLine(std::string_view text, Deadline deadline) {
    for (;;) {
        for (; nextLine_ < lines_.size(); ++nextLine_) {
            if (lines_[nextLine_].find(text) != std::string::npos) return lines_[nextLine_++];
        }
        // This check comes after the scan, so lines already buffered are still found after the
        // output has ended or the deadline has passed.
        if (ended_ || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        ReadSome(deadline);
    }
}

// `lines_` is never cleared, so this includes lines that WaitForLine has already returned,
// followed by any unterminated tail.
std::string ChildProcess::Output() const {
    std::string all;
    for (const std::string& line : lines_) all += line + '\n';
    return all + partial_;
}

// Does nothing once the child has been reaped, so a reused pid is never signalled.
void ChildProcess::Signal(int signalNumber) {
    if (!reaped_) kill(pid_, signalNumber);
}

std::optional<int> ChildProcess::WaitForExit(Deadline deadline) {
    while (!reaped_) {
        // Reading on keeps the process from getting stuck on a full pipe.
        if (ReadSome(std::min(deadline, DeadlineIn(0.01))) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // WNOHANG makes this a check rather than a wait. `status_` is filled only when the child
        // has actually been reaped.
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
    }
    // A deadline of "now" gives a zero poll timeout: this reads what is still buffered until
    // nothing more comes or the output ends.
    while (ReadSome(std::chrono::steady_clock::now()) > 0) {
    }
    // A child ended by a signal has no exit code, so that case reports nothing, the same as a
    // timeout.
    if (!WIFEXITED(status_)) return std::nullopt;
    return WEXITSTATUS(status_);
}

}  // namespace marlox::testing
