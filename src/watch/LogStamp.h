#pragma once
// A log's size and time of last change: a log whose stamp is as it was at
// the last complete read holds nothing new, and the watch spares itself the
// read (which would go over the whole of the last day again).

#include <cstdint>
#include <filesystem>
#include <optional>

namespace marlox::watch {

struct LogStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type changed{};

    bool operator==(const LogStamp&) const = default;
};

// The stamp of `path` now; none when the system cannot tell it. Throws
// nothing.
std::optional<LogStamp> StampOf(const std::filesystem::path& path);

}  // namespace marlox::watch
