// Programs started by Marlox on POSIX systems: posix_spawn with a pipe for
// the program's standard output.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>

#include "platform/platform.h"

extern char** environ;

namespace marlox::platform {

namespace {

// How long an ended hold's program gets to go before it is killed.
constexpr auto kEndGrace = std::chrono::seconds(2);
constexpr auto kEndPoll = std::chrono::milliseconds(10);
// How often a wait for output looks whether the program has ended.
constexpr auto kExitPoll = std::chrono::milliseconds(50);
// A first line longer than this is cut there.
constexpr std::size_t kLongestLine = 4096;

// This program's environment with `changes` put in.
std::vector<std::string> EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : changes) replaced = replaced || text.starts_with(name + "=");
        if (!replaced) entries.push_back(text);
    }
    for (const auto& [name, value] : changes) entries.push_back(name + "=" + value);
    return entries;
}

std::vector<char*> PointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
};

class PosixChildProcess final : public ChildProcess {
public:
    PosixChildProcess(pid_t pid, int output) : pid_(pid), output_(output) {}
    ~PosixChildProcess() override {
        if (output_ >= 0) close(output_);
        End();
    }
    PosixChildProcess(const PosixChildProcess&) = delete;
    PosixChildProcess& operator=(const PosixChildProcess&) = delete;

    OutputLine FirstOutputLine(std::chrono::milliseconds timeout) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (line_) return {line_, false};
            if (outputEnded_) return {};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (ReadWhatArrives(std::clamp(left, std::chrono::milliseconds(0), kExitPoll))) continue;
            // Nothing came: a program that has ended has nothing more to say,
            // though a program it started may still keep the output open.
            // What it wrote just before it ended is taken first.
            if (Reaped()) {
                if (!ReadWhatArrives(std::chrono::milliseconds(0))) outputEnded_ = true;
                continue;
            }
            if (left <= kExitPoll) return {std::nullopt, true};
        }
    }

private:
    // Waits up to `wait` for output and takes what there is; false when
    // nothing came.
    bool ReadWhatArrives(std::chrono::milliseconds wait) {
        pollfd ready{output_, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(wait.count()));
        if (polled < 0) {
            if (errno == EINTR) return true;
            outputEnded_ = true;
            return true;
        }
        if (polled == 0) return false;
        char buffer[256];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) return true;
        if (got <= 0) {
            outputEnded_ = true;
            return true;
        }
        partial_.append(buffer, static_cast<std::size_t>(got));
        if (const auto end = partial_.find('\n'); end != std::string::npos) {
            std::string line = partial_.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            line_ = std::move(line);
        } else if (partial_.size() > kLongestLine) {
            line_ = partial_;  // no answer of ours; the caller is not kept reading
        }
        return true;
    }

    bool Reaped() {
        if (reaped_) return true;
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        reaped_ = done == pid_ || (done < 0 && errno == ECHILD);
        return reaped_;
    }

    void End() {
        if (Reaped()) return;
        kill(pid_, SIGTERM);
        const auto until = std::chrono::steady_clock::now() + kEndGrace;
        while (std::chrono::steady_clock::now() < until) {
            if (Reaped()) return;
            std::this_thread::sleep_for(kEndPoll);
        }
        kill(pid_, SIGKILL);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }

    pid_t pid_;
    int output_;
    bool reaped_ = false;
    bool outputEnded_ = false;
    std::string partial_;
    std::optional<std::string> line_;
};

}  // namespace

std::unique_ptr<ChildProcess> StartProcess(const ProcessRequest& request, std::error_code& error) {
    error.clear();
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error.assign(errno, std::generic_category());
        return nullptr;
    }
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> argumentTexts{request.program};
    argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv = PointersTo(argumentTexts);
    std::vector<std::string> environmentTexts = EnvironmentWith(request.environment);
    std::vector<char*> envp = PointersTo(environmentTexts);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, request.program.c_str(), actions.get(), nullptr, argv.data(), envp.data());
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        error.assign(rc, std::generic_category());
        return nullptr;
    }
    return std::make_unique<PosixChildProcess>(pid, fds[0]);
}

}  // namespace marlox::platform
