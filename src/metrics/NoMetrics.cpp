// The stand-in for a build without prometheus-cpp: no metrics to serve.
#include "metrics/MetricsServer.h"

namespace marlox::metrics {

bool MetricsAvailable() { return false; }

MetricsStart StartMetrics(const std::string&, std::string_view, const std::filesystem::path&) {
    return {nullptr, "this build of marlox-cli has no Prometheus metrics (it was built without prometheus-cpp)"};
}

}  // namespace marlox::metrics
