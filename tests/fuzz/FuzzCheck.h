#pragma once
// What the fuzz targets share: a check that stops the run loudly (libFuzzer
// keeps the input that made it stop), and a scratch file for the readers that
// only take a path.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#define MARLOX_FUZZ_CHECK(condition)                                                               \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

#define MARLOX_FUZZ_FAIL(message)                                         \
    do {                                                                  \
        std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, message); \
        std::abort();                                                     \
    } while (0)

namespace marlox::fuzz {

// A file of this process's own under the temporary folder, removed at exit.
std::filesystem::path ScratchFile(std::string_view name);

// Writes `bytes` as the whole content of `path`.
void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace marlox::fuzz

// The entry point every target defines; libFuzzer or the replay main calls it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
