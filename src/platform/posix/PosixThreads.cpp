#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace marlox::platform {

namespace {
// What "below normal" means for Windows threads, in nice steps.
constexpr int kBelowNormalNice = 10;
}  // namespace

void LowerThisThreadPriority() noexcept {
    // On Linux a nice value belongs to the thread the id names, not to the
    // whole process; the result is ignored, a refusal leaves the thread as it was.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kBelowNormalNice);
}

ThreadPriority ThisThreadPriority() noexcept {
    // -1 is a nice value as well as the error return: errno tells them apart.
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    return {errno == 0 ? nice : 0};
}

void SetThisThreadPriority(ThreadPriority priority) noexcept {
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), priority.level);
}

}  // namespace marlox::platform
