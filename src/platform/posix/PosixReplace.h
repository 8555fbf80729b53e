#pragma once
// Whether a file may be replaced as a whole; shared by the POSIX files that
// replace files, not part of the platform interface.

#include <filesystem>
#include <system_error>

namespace marlox::platform::posix {

// False, with `error` set, for a folder or a read-only file. A file without
// any write permission counts as read-only even for a user (root) the system
// would let through. A missing file may be created.
bool IsReplaceable(const std::filesystem::path& target, std::error_code& error);

}  // namespace marlox::platform::posix
