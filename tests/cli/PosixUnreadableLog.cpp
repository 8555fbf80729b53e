#include <sys/stat.h>

#include <cerrno>
#include <system_error>

#include "UnreadableLog.h"

namespace marlox::testing {

// Opening a pipe is refused by the reader and the lock, root or not.
struct UnreadableLog::Hold {};

UnreadableLog::UnreadableLog(const std::filesystem::path& log) {
    std::filesystem::remove(log);
    if (mkfifo(log.c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category(), "mkfifo");
}

UnreadableLog::~UnreadableLog() = default;

}  // namespace marlox::testing
