/*
 * The Windows side of UnreadableLog opens the log, creating it if absent, with a share mode of
 * zero. Hold keeps that handle until the UnreadableLog is destroyed, and Hold's destructor then
 * closes it.
 */
#include <windows.h>

#include <system_error>

#include "UnreadableLog.h"

namespace marlox::testing {

// Every other open, for reading too, fails with a sharing violation.
struct UnreadableLog::Hold {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Hold() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

UnreadableLog::UnreadableLog(const std::filesystem::path& log) : hold_(std::make_unique<Hold>()) {
    hold_->handle = CreateFileW(log.c_str(), GENERIC_READ, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed open throws with the Windows error code instead of leaving a log that can still be
    // read.
    if (hold_->handle == INVALID_HANDLE_VALUE)
        throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateFileW");
}

UnreadableLog::~UnreadableLog() = default;

}  // namespace marlox::testing
