// Finds and loads marlox-metrics.so: named by $MARLOX_METRICS_MODULE, else
// beside the program (the build tree), else where the package installs it.
#include "metrics/MetricsModule.h"

#include <filesystem>
#include <mutex>

#include "metrics/MetricsServer.h"
#include "platform/platform.h"

namespace marlox::metrics {

namespace {

constexpr const char* kModuleName = "marlox-metrics.so";

std::filesystem::path ModulePath() {
    if (const auto named = platform::EnvironmentText("MARLOX_METRICS_MODULE"); named && !named->empty())
        return platform::PathFromUtf8(*named);
    const std::filesystem::path program = platform::ProgramFile();
    if (!program.empty()) {
        const std::filesystem::path beside = program.parent_path() / kModuleName;
        if (platform::FileExists(beside)) return beside;
    }
    return platform::PathFromUtf8(MARLOX_METRICS_MODULE_INSTALLED);
}

}  // namespace

bool MetricsAvailable() { return true; }

MetricsStart StartMetrics(const std::string& hostPort, std::string_view version, const std::filesystem::path& module) {
    // Loaded once; a module that failed to load fails the same way again.
    static std::once_flag loaded;
    static StartMetricsEntry start = nullptr;
    static std::string loadError;
    std::call_once(loaded, [&module] {
        const std::filesystem::path path = module.empty() ? ModulePath() : module;
        start = reinterpret_cast<StartMetricsEntry>(platform::ModuleSymbol(path, kStartMetricsEntry, loadError));
        if (!start) loadError = "cannot load the metrics module " + path.string() + ": " + loadError;
    });
    if (!start) return {nullptr, loadError};
    std::string error;
    std::unique_ptr<watch::MetricsSink> sink(start(hostPort, version, error));
    if (!sink) return {nullptr, error};
    return {std::move(sink), {}};
}

}  // namespace marlox::metrics
