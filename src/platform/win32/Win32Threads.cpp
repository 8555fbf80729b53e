/*
 * Lowers, reads and sets the calling thread's scheduling priority; a level read by
 * ThisThreadPriority can be passed back to SetThisThreadPriority to restore it, and a failed read
 * counts as normal.
 */
#include <windows.h>

#include "platform/platform.h"

namespace marlox::platform {

void LowerThisThreadPriority() noexcept {
    // A refusal leaves the thread as it was.
    (void)SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
}

ThreadPriority ThisThreadPriority() noexcept {
    const int level = GetThreadPriority(GetCurrentThread());
    return {level == THREAD_PRIORITY_ERROR_RETURN ? THREAD_PRIORITY_NORMAL : level};
}

void SetThisThreadPriority(ThreadPriority priority) noexcept {
    (void)SetThreadPriority(GetCurrentThread(), priority.level);
}

}  // namespace marlox::platform
