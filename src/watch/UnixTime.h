#pragma once
// Moments of the log (local wall-clock time) as Unix time, which Prometheus
// keeps: the machine's time zone and its daylight-saving rules decide.

#include <optional>

#include "accounts/TDateTime.h"

namespace marlox::watch {

// Seconds since 1970-01-01 00:00:00 UTC of the local moment, to the whole
// second; none for 0 (no moment) and for what the system cannot convert.
std::optional<double> UnixSecondsOfLocal(TDateTime moment);

}  // namespace marlox::watch
