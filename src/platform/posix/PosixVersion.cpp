// POSIX executables carry no version resource; the program's own version is
// built in instead.

#include "platform/platform.h"

#ifndef MARLOX_VERSION_STRING
#error "MARLOX_VERSION_STRING must be defined by the build"
#endif

namespace marlox::platform {

std::string GetFileVersionString(const std::filesystem::path& fileName) {
    if (!FileExists(fileName)) return {};
    return MARLOX_VERSION_STRING;
}

}  // namespace marlox::platform
