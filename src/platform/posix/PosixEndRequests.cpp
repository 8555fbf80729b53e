#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "platform/platform.h"

namespace marlox::platform {

namespace {

constexpr int kCaught[] = {SIGTERM, SIGINT, SIGHUP};

// Touched by the signal handler, so lock-free atomics and nothing else.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool> requested{false};
std::atomic<bool> catching{false};

extern "C" void NoteEndRequest(int) { requested.store(true); }

class PosixEndRequests final : public EndRequests {
public:
    PosixEndRequests() {
        requested.store(false);
        struct sigaction action {};
        action.sa_handler = NoteEndRequest;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < std::size(kCaught); ++i) {
            if (sigaction(kCaught[i], &action, &previous_[i]) != 0) {
                const int error = errno;
                Restore(i);
                throw std::system_error(error, std::generic_category(), "sigaction");
            }
            // Started under nohup or the like: whoever started us wants it
            // ignored, and so it stays.
            if (previous_[i].sa_handler == SIG_IGN) sigaction(kCaught[i], &previous_[i], nullptr);
        }
    }
    ~PosixEndRequests() override {
        Restore(std::size(kCaught));
        catching.store(false);
    }
    PosixEndRequests(const PosixEndRequests&) = delete;
    PosixEndRequests& operator=(const PosixEndRequests&) = delete;

    bool Take() override { return requested.exchange(false); }

private:
    void Restore(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) sigaction(kCaught[i], &previous_[i], nullptr);
    }

    struct sigaction previous_[std::size(kCaught)]{};
};

}  // namespace

std::unique_ptr<EndRequests> CatchEndRequests() {
    if (catching.exchange(true)) throw std::logic_error("CatchEndRequests: requests are caught already");
    try {
        return std::make_unique<PosixEndRequests>();
    } catch (...) {
        catching.store(false);
        throw;
    }
}

}  // namespace marlox::platform
