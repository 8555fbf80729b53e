/*
 * Makes a folder with a random numeric suffix under the system's temporary folder. Write and
 * Append put files below it, and the destructor removes the whole tree.
 */
#include "support/TempDir.h"

#include <fstream>
#include <random>
#include <stdexcept>

namespace marlox::testing {

TempDir::TempDir() {
    std::random_device seed;
    std::mt19937_64 random(seed());
    // create_directory returns false when the name already exists, so a clash simply tries the
    // next random number. After 100 clashes it throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() / ("marlox-test-" + std::to_string(random()));
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload is used so that the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::Write(const std::filesystem::path& name, std::string_view bytes) const {
    const auto full = path_ / name;
    // Missing parent folders are created first, so a name like "a/b/c.txt" works.
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

// Unlike Write, this creates no folders. Append mode creates the file if it is missing and
// otherwise adds to its end.
void TempDir::Append(const std::filesystem::path& name, std::string_view bytes) const {
    std::ofstream out(path_ / name, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace marlox::testing
