#pragma once
// Logins that look like the ones a promotion tool manages: lower-case words,
// dots, underscores and digits. Account names double as folder names, so they
// avoid everything a Windows folder name may not hold.

#include <cstdint>
#include <string>
#include <vector>

#include "SimRandom.h"

namespace marlox::sim {

// `count` distinct account names (UTF-8) for `seed`. From three accounts on,
// the third name is written in Cyrillic letters, and others may be too.
std::vector<std::string> MakeAccountNames(int count, std::uint64_t seed);

// A Latin login of some other user of the network, for the action lines.
std::string MakeTargetLogin(SimRandom& random);

bool HasCyrillicLetter(const std::string& utf8);

}  // namespace marlox::sim
