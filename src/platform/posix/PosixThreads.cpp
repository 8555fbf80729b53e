#include <sys/resource.h>
#include <unistd.h>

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

}  // namespace marlox::platform
