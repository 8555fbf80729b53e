#pragma once

namespace marlox::cli {
// marlox-cli days LOG: one fresh read of LOG, every day record as a line.
int RunDaysCommand(int argc, char** argv);
}  // namespace marlox::cli
