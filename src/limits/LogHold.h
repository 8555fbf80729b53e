#pragma once
// The hold the log lock takes, wherever the log lies: the system's own for a
// native log, and for a log inside a Wine prefix the Windows build of
// `marlox-cli lock` run in that prefix, since only a hold Wine knows of stops
// a program running under Wine.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/platform.h"

namespace marlox {

// Why a hold inside a Wine prefix could not be taken, beyond the system's
// own reasons.
enum class WineHoldError {
    WindowsCliMissing = 1,  // no marlox-cli.exe to run
    WineMissing,            // no wine program
    NoAnswer,               // the hold was not confirmed in time
};
const std::error_category& WineHoldCategory();
std::error_code make_error_code(WineHoldError error);

// Where the Windows marlox-cli.exe is: $MARLOX_WINE_CLI when set (a build
// tree, the tests), else where the package installs it.
std::filesystem::path WindowsCliPath();

// How long the Windows program holding a log inside a Wine prefix gets to
// confirm the hold: Wine starts a program in well under a second while the
// prefix's server runs (Korvex PRO keeps it running); a cold start takes a
// few seconds.
inline constexpr int kWineAnswerSeconds = 20;

// A hold confirmed only some time after it was started: inside a Wine prefix
// the Windows program holding the log says so once Wine has started it.
// Destroying it ends the hold, or the attempt.
class StartingLogHold : public platform::LogHold {
public:
    enum class Progress {
        Starting,  // no answer yet
        Held,      // the log is held
        Refused,   // the log could not be held; nothing is held
    };
    // How the hold stands, waiting at most `wait` for the answer; a zero
    // `wait` does not wait at all. Refused comes with `error` set. Once Held
    // or Refused, it stays so. Throws nothing.
    virtual Progress Check(std::chrono::milliseconds wait, std::error_code& error) = 0;
};

// The hold `holder` keeps: the Windows `marlox-cli lock` started inside a
// Wine prefix, whose first line tells whether it holds the log.
std::unique_ptr<StartingLogHold> WineLogHoldOf(std::unique_ptr<platform::ChildProcess> holder);

// Starts holding `log` for about `seconds` (a hold inside a prefix ends on
// its own then, should this program end without releasing it), released
// when the hold is destroyed, and returns without waiting: a native log is
// held at once; for a log inside a Wine prefix the Windows program is
// started and a StartingLogHold returned, to be asked later. nullptr with
// `error` set when it cannot be started: the native reasons as
// platform::OpenLogHold gives them; inside a prefix a missing log, or
// WindowsCliMissing or WineMissing. Throws nothing.
std::unique_ptr<platform::LogHold> StartLogHoldFor(const std::filesystem::path& log, int seconds,
                                                   std::error_code& error);

// As StartLogHoldFor, and waits up to kWineAnswerSeconds for a hold inside a
// prefix to be confirmed: for a caller that may wait (`marlox-cli lock`).
// nullptr, with NoAnswer when no answer came, or
// resource_unavailable_try_again when the Windows program started but could
// not hold the log. Throws nothing.
std::unique_ptr<platform::LogHold> OpenLogHoldFor(const std::filesystem::path& log, int seconds,
                                                  std::error_code& error);

}  // namespace marlox

namespace std {
template <>
struct is_error_code_enum<marlox::WineHoldError> : true_type {};
}  // namespace std
