/*
 * Picks and starts the hold for a log. StartLogHoldFor asks WinePlaceOf whether the log lies in a
 * Wine prefix. If not, it returns the platform's native hold. If so, it runs the Windows
 * marlox-cli under wine with that prefix and wraps it in WineLogHold, whose Check reads the
 * child's first output line. OpenLogHoldFor adds a blocking wait for that answer. Failures come
 * back as std::error_code, with WineHoldError in its own category.
 */
#include "limits/LogHold.h"

#include <chrono>
#include <string>

#include "limits/LogHoldPlace.h"

namespace marlox {

namespace {

// What `marlox-cli lock` prints once it holds the log.
constexpr std::string_view kHeldLine = "held:";

// Gives the WineHoldError values their text so they can travel in a std::error_code; a value
// outside the enum gets a generic message.
class WineHoldCategoryImpl final : public std::error_category {
public:
    const char* name() const noexcept override { return "wine hold"; }
    std::string message(int code) const override {
        switch (static_cast<WineHoldError>(code)) {
            case WineHoldError::WindowsCliMissing:
                return "no Windows marlox-cli.exe to hold the log inside its Wine prefix";
            case WineHoldError::WineMissing:
                return "Wine is not installed";
            case WineHoldError::NoAnswer:
                return "the hold inside the Wine prefix was not confirmed in time";
        }
        return "unknown Wine hold error";
    }
};

// The hold lasts as long as the Windows program runs.
class WineLogHold final : public StartingLogHold {
public:
    explicit WineLogHold(std::unique_ptr<platform::ChildProcess> holder) : holder_(std::move(holder)) {}

    Progress Check(std::chrono::milliseconds wait, std::error_code& error) override {
        error.clear();
        const platform::ChildProcess::OutputLine answer = holder_->FirstOutputLine(wait);
        // No line yet: the hold stays Starting and may be asked again.
        if (answer.timedOut) return Progress::Starting;
        // Only a first line beginning with "held:" counts; a missing line falls through to Refused
        // as well.
        if (answer.text && answer.text->starts_with(kHeldLine)) return Progress::Held;
        // Anything but the confirmation: it could not hold the log, which
        // Korvex PRO had open for an append at that moment.
        error = std::make_error_code(std::errc::resource_unavailable_try_again);
        return Progress::Refused;
    }

private:
    std::unique_ptr<platform::ChildProcess> holder_;
};

std::unique_ptr<platform::LogHold> StartWineHold(const WinePlace& place, int seconds, std::error_code& error) {
    // Checked before starting, so this case gets its own error code and not whatever wine reports.
    const std::filesystem::path cli = WindowsCliPath();
    if (!platform::FileExists(cli)) {
        error = WineHoldError::WindowsCliMissing;
        return nullptr;
    }
    platform::ProcessRequest request;
    request.program = "wine";
    request.arguments = {platform::PathToUtf8(cli), "lock", place.windowsPath, "--seconds", std::to_string(seconds)};
    // WINEPREFIX selects the prefix the log was found in; WINEDEBUG=-all turns off wine's debug
    // output.
    request.environment = {{"WINEPREFIX", platform::PathToUtf8(place.prefix)}, {"WINEDEBUG", "-all"}};
    auto holder = platform::StartProcess(request, error);
    if (!holder) {
        // A start failing with no_such_file_or_directory is reported as wine being absent; other
        // start errors pass through unchanged.
        if (error == std::errc::no_such_file_or_directory) error = WineHoldError::WineMissing;
        return nullptr;
    }
    return WineLogHoldOf(std::move(holder));
}

}  // namespace

const std::error_category& WineHoldCategory() {
    static const WineHoldCategoryImpl category;
    return category;
}

std::error_code make_error_code(WineHoldError error) { return {static_cast<int>(error), WineHoldCategory()}; }

std::filesystem::path WindowsCliPath() {
    // An empty MARLOX_WINE_CLI counts as unset and falls back to the installed path.
    if (const auto fromEnvironment = platform::EnvironmentText("MARLOX_WINE_CLI");
        fromEnvironment && !fromEnvironment->empty())
        return platform::PathFromUtf8(*fromEnvironment);
    return platform::PathFromUtf8(MARLOX_WINDOWS_CLI_INSTALLED);
}

std::unique_ptr<StartingLogHold> WineLogHoldOf(std::unique_ptr<platform::ChildProcess> holder) {
    return std::make_unique<WineLogHold>(std::move(holder));
}

std::unique_ptr<platform::LogHold> StartLogHoldFor(const std::filesystem::path& log, int seconds,
                                                   std::error_code& error) {
    error.clear();
    const std::optional<WinePlace> place = WinePlaceOf(log);
    if (!place) return platform::OpenLogHold(log, error);
    // Told here: the Windows program's refusal does not say why.
    if (!platform::FileExists(log)) {
        error = std::make_error_code(std::errc::no_such_file_or_directory);
        return nullptr;
    }
    return StartWineHold(*place, seconds, error);
}

std::unique_ptr<platform::LogHold> OpenLogHoldFor(const std::filesystem::path& log, int seconds,
                                                  std::error_code& error) {
    std::unique_ptr<platform::LogHold> hold = StartLogHoldFor(log, seconds, error);
    // Only a Wine hold is a StartingLogHold; a native hold, or a nullptr with the error already
    // set, is returned as is.
    auto* starting = dynamic_cast<StartingLogHold*>(hold.get());
    if (!starting) return hold;
    switch (starting->Check(std::chrono::seconds(kWineAnswerSeconds), error)) {
        case StartingLogHold::Progress::Held:
            return hold;
        case StartingLogHold::Progress::Starting:
            // Still no answer after the wait: returning drops the hold, which ends the attempt.
            error = WineHoldError::NoAnswer;
            return nullptr;
        case StartingLogHold::Progress::Refused:
            return nullptr;
    }
    return nullptr;
}

}  // namespace marlox
