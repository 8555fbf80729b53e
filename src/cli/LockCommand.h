#pragma once

namespace marlox::cli {
// marlox-cli lock LOG [--seconds N]: holds LOG against Korvex PRO's writes,
// with the lock the window takes, for N seconds (60 by default), then lets
// it go. SIGINT or SIGTERM lets it go early.
int RunLockCommand(int argc, char** argv);
}  // namespace marlox::cli
