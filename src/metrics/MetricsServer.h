#pragma once
// The watch's figures served to Prometheus at http://HOST:PORT/metrics in its
// text exposition format, for as long as the returned sink lives.
//
// Families (label `account`: the account's folder name; `kind`: follow,
// unfollow, like):
//   marlox_actions_today{account,kind}                 gauge
//   marlox_actions_total{account,kind}                 counter
//   marlox_last_action_timestamp_seconds{account,kind} gauge, absent when none
//   marlox_limit{kind}                                 gauge
//   marlox_over_limit{account}, marlox_log_held{account}  gauge 0/1
//   marlox_read_failures_total{account}                counter
//   marlox_read_duration_seconds                       histogram
//   marlox_accounts                                    gauge
//   marlox_build_info{version}                         gauge 1

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "watch/MetricsSink.h"

namespace marlox::metrics {

// Whether this build can serve metrics at all.
bool MetricsAvailable();

struct MetricsStart {
    std::unique_ptr<watch::MetricsSink> sink;  // null on failure
    std::string error;                         // why, when there is no sink
};

// Starts serving on `hostPort` ("127.0.0.1:9464"); `version` goes into
// marlox_build_info. `module` names the metrics module (MetricsModule.h)
// where the caller knows it; empty, it is looked for. Throws nothing.
MetricsStart StartMetrics(const std::string& hostPort, std::string_view version,
                          const std::filesystem::path& module = {});

}  // namespace marlox::metrics
