#pragma once
// Where the watch's figures go after every cycle: a metrics exposition, or
// nowhere. The exposition may be read on other threads while it is fed.

#include <span>

#include "watch/WatchSnapshot.h"

namespace marlox::watch {

class MetricsSink {
public:
    virtual ~MetricsSink() = default;
    // The figures after a cycle, and how long each log read of it took in
    // seconds. Accounts are only ever added, and keep their place.
    virtual void Publish(const WatchSnapshot& snapshot, std::span<const double> readSeconds) = 0;
};

}  // namespace marlox::watch
