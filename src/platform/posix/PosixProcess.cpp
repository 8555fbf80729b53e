// Programs started by Marlox on POSIX systems: posix_spawn with a pipe for
// the program's standard output.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
        std::string line;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return {std::nullopt, true};
            pollfd ready{output_, POLLIN, 0};
            const int polled = poll(&ready, 1, static_cast<int>(left.count()));
            if (polled < 0 && errno != EINTR) return {};
            if (polled <= 0) continue;
            char ch = 0;
            const ssize_t got = read(output_, &ch, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return {};
            if (ch == '\n') {
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return {line, false};
            }
            line += ch;
        }
    }

private:
    bool Reaped() {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        return done == pid_ || (done < 0 && errno == ECHILD);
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
