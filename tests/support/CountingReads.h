#pragma once
// The log reader's file opener, counting every byte the reads take from the
// logs, so tests see how much of a log a read really costs.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include "platform/platform.h"

namespace marlox::testing {

using FileOpener =
    std::function<std::unique_ptr<platform::SharedReadFile>(const std::filesystem::path&, std::error_code&)>;

// Opens as platform::OpenSharedRead does; `bytesRead` grows by what each
// ReadAt returns. It must outlive the files opened.
FileOpener CountingOpener(std::atomic<std::uint64_t>& bytesRead);

}  // namespace marlox::testing
