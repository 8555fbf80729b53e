// POSIX hands the arguments over as the bytes they were given in; file names
// among them are already in the file system's encoding.

#include "platform/platform.h"

namespace marlox::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    return args;
}

}  // namespace marlox::platform
