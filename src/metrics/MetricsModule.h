#pragma once
// The Prometheus metrics live in a module of their own, marlox-metrics.so,
// loaded only when `watch --metrics` asks for them: every other command of
// marlox-cli starts without loading prometheus-cpp and its web server.

#include <string>
#include <string_view>

#include "watch/MetricsSink.h"

#if defined(__GNUC__) || defined(__clang__)
#define MARLOX_METRICS_ENTRY __attribute__((visibility("default")))
#else
#define MARLOX_METRICS_ENTRY
#endif

namespace marlox::metrics {

// The module's entry, MarloxStartMetrics: starts serving on `hostPort`; null
// with `error` set when it cannot. The caller owns what it returns; the module
// stays loaded while it lives.
using StartMetricsEntry = watch::MetricsSink* (*)(const std::string& hostPort, std::string_view version,
                                                  std::string& error) noexcept;
inline constexpr const char* kStartMetricsEntry = "MarloxStartMetrics";

}  // namespace marlox::metrics
