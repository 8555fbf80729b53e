/*
 * Reads back what a test wrote to disk: a whole file as bytes, or a folder's entry names.
 */
#include "support/FileContents.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace marlox::testing {

std::string FileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    // If the file could not be opened, nothing is copied and the result is empty.
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Sorted because directory_iterator gives its entries in no fixed order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace marlox::testing
