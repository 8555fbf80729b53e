/*
 * Wraps each file that platform::OpenSharedRead opens in a decorator. The decorator forwards Size
 * and ReadAt unchanged and adds each ReadAt's result to one shared atomic counter. The opener
 * lambda captures that counter by reference.
 */
#include "support/CountingReads.h"

namespace marlox::testing {

namespace {

class CountingFile final : public platform::SharedReadFile {
public:
    CountingFile(std::unique_ptr<platform::SharedReadFile> file, std::atomic<std::uint64_t>& bytesRead)
        : file_(std::move(file)), bytesRead_(bytesRead) {}

    std::uint64_t Size() const override { return file_->Size(); }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        const std::size_t got = file_->ReadAt(offset, buffer, length);
        // Adds the count ReadAt returned, not the length asked for, and atomically, so reads on
        // several threads all add up.
        bytesRead_ += got;
        return got;
    }

private:
    std::unique_ptr<platform::SharedReadFile> file_;
    std::atomic<std::uint64_t>& bytesRead_;
};

}  // namespace

FileOpener CountingOpener(std::atomic<std::uint64_t>& bytesRead) {
    return [&bytesRead](const std::filesystem::path& path,
                        std::error_code& error) -> std::unique_ptr<platform::SharedReadFile> {
        auto file = platform::OpenSharedRead(path, error);
        // On failure this returns null and leaves `error` exactly as OpenSharedRead set it.
        if (!file) return nullptr;
        return std::make_unique<CountingFile>(std::move(file), bytesRead);
    };
}

}  // namespace marlox::testing
