#pragma once
// Looking at what a test left on disk.

#include <filesystem>
#include <string>
#include <vector>

namespace marlox::testing {

// The whole file as bytes; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);
// The names in a folder, sorted: a finished write leaves nothing beside its file.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

}  // namespace marlox::testing
