/*
 * Takes the size and write time through the error-code overloads, so a missing or unreadable path
 * gives none instead of throwing.
 */
#include "watch/LogStamp.h"

#include <system_error>

namespace marlox::watch {

std::optional<LogStamp> StampOf(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::directory_entry entry(path, error);
    if (error) return std::nullopt;
    LogStamp stamp;
    stamp.size = entry.file_size(error);
    if (error) return std::nullopt;
    stamp.changed = entry.last_write_time(error);
    if (error) return std::nullopt;
    return stamp;
}

}  // namespace marlox::watch
