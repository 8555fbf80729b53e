#pragma once
// The hold the log lock takes, wherever the log lies: the system's own for a
// native log, and for a log inside a Wine prefix the Windows build of
// `marlox-cli lock` run in that prefix, since only a hold Wine knows of stops
// a program running under Wine.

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

// Holds `log` for about `seconds` (a hold inside a prefix ends on its own
// then, should this program end without releasing it), released when the
// hold is destroyed. nullptr with `error` set when it cannot be taken: the
// native reasons as platform::OpenLogHold gives them; inside a prefix a
// WineHoldError, or resource_unavailable_try_again when the Windows program
// started but could not hold the log. Throws nothing.
std::unique_ptr<platform::LogHold> OpenLogHoldFor(const std::filesystem::path& log, int seconds,
                                                  std::error_code& error);

}  // namespace marlox

namespace std {
template <>
struct is_error_code_enum<marlox::WineHoldError> : true_type {};
}  // namespace std
