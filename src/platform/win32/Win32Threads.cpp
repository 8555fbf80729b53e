#include <windows.h>

#include "platform/platform.h"

namespace marlox::platform {

void LowerThisThreadPriority() noexcept {
    // A refusal leaves the thread as it was.
    (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

}  // namespace marlox::platform
