#pragma once
// Logs for the benchmarks, written the way Korvex PRO writes them: a task
// header per day and an action every 20 to 120 seconds.

#include <cstddef>
#include <cstdint>
#include <string>

#include "accounts/DateText.h"
#include "accounts/TDateTime.h"

namespace marlox::bench {

// About `bytes` of log starting on `firstDay`, the same for the same `seed`.
std::string GenerateLog(std::uint32_t seed, std::size_t bytes, const DateFormat& format, TDateTime firstDay);

}  // namespace marlox::bench
