/*
 * Gives the fuzz targets one scratch folder per process, under the temporary folder with a random
 * number in its name, created on first use and removed at normal exit. ScratchFile only joins a
 * name onto it. WriteWholeFile truncates and aborts the run if the write fails.
 */
#include "FuzzCheck.h"

#include <fstream>
#include <memory>
#include <random>
#include <system_error>

namespace marlox::fuzz {

namespace {

// Removes the scratch folder when the process ends normally.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::random_device random;
        path = std::filesystem::temp_directory_path() / ("marlox-fuzz-" + std::to_string(random()));
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::filesystem::path& ScratchFolderPath() {
    // A function-local static, built once on first call and destroyed with the other statics at
    // exit.
    static const ScratchFolder folder;
    return folder.path;
}

}  // namespace

std::filesystem::path ScratchFile(std::string_view name) { return ScratchFolderPath() / std::string(name); }

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    MARLOX_FUZZ_CHECK(out.good());
}

}  // namespace marlox::fuzz
