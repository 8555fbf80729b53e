// korvex-sim: writes Korvex PRO account logs the way Korvex PRO does, for
// trying Marlox out and for tests that compare its counts with the truth.

#include <atomic>
#include <csignal>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "SimClock.h"
#include "SimOptions.h"
#include "Simulator.h"
#include "platform/platform.h"

namespace {

std::atomic<bool> stopRequested{false};

extern "C" void RequestStop(int) { stopRequested.store(true); }

}  // namespace

int main(int argc, char** argv) {
    using namespace marlox::sim;
    std::vector<std::string> args = marlox::platform::CommandLineArguments(argc, argv);
    if (!args.empty()) args.erase(args.begin());
    const ParsedArguments parsed = ParseSimArguments(args);
    if (parsed.helpRequested) {
        std::cout << UsageText();
        return 0;
    }
    if (!parsed.options) {
        std::cerr << "korvex-sim: " << parsed.error << '\n' << UsageSynopsis();
        return 2;
    }

    // The current append is always finished; the loop sees the request
    // between appends.
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    try {
        const marlox::DateFormat format = ResolveDateFormat(*parsed.options, marlox::platform::UserRegionalFormat());
        SystemSimClock system;
        std::optional<ScaledSimClock> scaled;
        if (parsed.options->start || parsed.options->speed != 1.0)
            scaled.emplace(system, parsed.options->start, parsed.options->speed);
        SimClock& clock = scaled ? static_cast<SimClock&>(*scaled) : system;
        return RunSimulator(*parsed.options, format, clock, std::cout, std::cerr, [] { return stopRequested.load(); });
    } catch (const std::exception& e) {
        std::cerr << "korvex-sim: " << e.what() << std::endl;
        return 1;
    }
}
