// Log files on Windows: shared reads, the hold against writers and the
// writer's append, all through share modes.

#include <windows.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "platform/platform.h"

namespace marlox::platform {

namespace {

// A sharing violation reads as a refusal to be tried again later, the same as
// the POSIX side reports a hold, so callers tell "the log is held" apart from
// other failures without knowing the system.
std::error_code LastError() {
    const DWORD code = GetLastError();
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
        return std::make_error_code(std::errc::resource_unavailable_try_again);
    }
    return std::error_code(static_cast<int>(code), std::system_category());
}

// Closes the handle when it goes out of scope.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    FileHandle& operator=(FileHandle&&) = delete;

    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Closes now, so that a failing close can be reported.
    bool Close() {
        const BOOL ok = CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
        return ok != 0;
    }

private:
    HANDLE handle_;
};

class Win32SharedReadFile final : public SharedReadFile {
public:
    explicit Win32SharedReadFile(FileHandle handle) : handle_(std::move(handle)) {}

    std::uint64_t Size() const override {
        DWORD high = 0;
        SetLastError(NO_ERROR);
        const DWORD low = GetFileSize(handle_.get(), &high);
        // INVALID_FILE_SIZE is also a valid low half; only the error tells.
        if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) throw std::system_error(LastError(), "GetFileSize");
        return (static_cast<std::uint64_t>(high) << 32) | low;
    }

    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        auto* bytes = static_cast<char*>(buffer);
        std::size_t total = 0;
        while (total < length) {
            const std::uint64_t position = offset + total;
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
            const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(length - total, 0x40000000u));
            DWORD got = 0;
            if (ReadFile(handle_.get(), bytes + total, wanted, &got, &at) == 0) {
                if (GetLastError() == ERROR_HANDLE_EOF) break;
                throw std::system_error(LastError(), "ReadFile");
            }
            if (got == 0) break;
            total += got;
        }
        return total;
    }

private:
    FileHandle handle_;
};

class Win32LogHold final : public LogHold {
public:
    explicit Win32LogHold(FileHandle handle) : handle_(std::move(handle)) {}

private:
    FileHandle handle_;  // closing it lets writers in again
};

}  // namespace

std::unique_ptr<SharedReadFile> OpenSharedRead(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    FileHandle handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    if (!handle.valid()) {
        error = LastError();
        return nullptr;
    }
    return std::make_unique<Win32SharedReadFile>(std::move(handle));
}

std::unique_ptr<LogHold> OpenLogHold(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    // Sharing only reading refuses every open for writing while it lasts.
    FileHandle handle(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        error = LastError();
        return nullptr;
    }
    return std::make_unique<Win32LogHold>(std::move(handle));
}

bool AppendSharedWrite(const std::filesystem::path& path, std::string_view bytes, std::error_code& error) {
    error.clear();
    // Korvex PRO's way: writing, sharing only reading. A hold on the log
    // shares no writing, so this open then fails with a sharing violation.
    FileHandle handle(CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.valid()) {
        error = LastError();
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 0x40000000u));
        DWORD done = 0;
        if (WriteFile(handle.get(), bytes.data() + written, chunk, &done, nullptr) == 0) {
            error = LastError();
            return false;
        }
        written += done;
    }
    if (!handle.Close()) {
        error = LastError();
        return false;
    }
    return true;
}

}  // namespace marlox::platform
