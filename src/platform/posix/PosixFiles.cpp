// Log files on POSIX systems: shared reads, the hold against writers and the
// writer's append.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <utility>

#include "platform/platform.h"

namespace marlox::platform {

namespace {

std::error_code LastError() { return std::error_code(errno, std::system_category()); }

// Closes the descriptor when it goes out of scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor& operator=(FileDescriptor&&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now, so that a failing close can be reported.
    int Close() {
        const int rc = close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

int OpenRetrying(const std::filesystem::path& path, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A log opened for reading or holding. Only a regular file will do: opening
// a named pipe would wait for a writer that may never come, and a device has
// no end, so neither may stall a loader thread.
FileDescriptor OpenRegularFile(const std::filesystem::path& path, std::error_code& error) {
    FileDescriptor fd(OpenRetrying(path, O_RDONLY | O_NONBLOCK));
    if (!fd.valid()) {
        error = LastError();
        return fd;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        error = LastError();
        return FileDescriptor(-1);
    }
    if (!S_ISREG(info.st_mode)) {
        error = std::make_error_code(S_ISDIR(info.st_mode) ? std::errc::is_a_directory : std::errc::invalid_argument);
        return FileDescriptor(-1);
    }
    return fd;
}

// POSIX has no share modes. The stand-in for Windows' share modes: the hold
// takes a read lock on the whole file, and a cooperating writer (our
// simulator, through AppendSharedWrite) takes a write lock for each append,
// which fails while a hold exists; plain readers take no lock at all. The
// locks belong to the open file description, not to the process, so a hold
// and an append conflict within one process too, and closing some other
// descriptor of the file does not drop a hold.
bool TryLockWholeFile(int fd, bool exclusive) {
#ifdef F_OFD_SETLK
    struct flock lock {};
    lock.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // up to any end the file may reach
    int rc = -1;
    do {
        rc = fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
#else
    // flock locks also belong to the open file description.
    int rc = -1;
    do {
        rc = flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
#endif
}

// A lock refused because another holder has the file reads as the sharing
// violation it stands for.
std::error_code LockError() {
    if (errno == EAGAIN || errno == EACCES || errno == EWOULDBLOCK) {
        return std::make_error_code(std::errc::resource_unavailable_try_again);
    }
    return LastError();
}

class PosixSharedReadFile final : public SharedReadFile {
public:
    explicit PosixSharedReadFile(FileDescriptor fd) : fd_(std::move(fd)) {}

    std::uint64_t Size() const override {
        struct stat info {};
        if (fstat(fd_.get(), &info) != 0) throw std::system_error(LastError(), "fstat");
        return static_cast<std::uint64_t>(info.st_size);
    }

    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        auto* bytes = static_cast<char*>(buffer);
        std::size_t total = 0;
        while (total < length) {
            const std::uint64_t position = offset + total;
            if (position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
                throw std::system_error(std::make_error_code(std::errc::invalid_argument), "pread");
            }
            const std::size_t wanted = std::min<std::size_t>(length - total, SSIZE_MAX);
            const ssize_t got = pread(fd_.get(), bytes + total, wanted, static_cast<off_t>(position));
            if (got < 0) {
                if (errno == EINTR) continue;
                throw std::system_error(LastError(), "pread");
            }
            if (got == 0) break;
            total += static_cast<std::size_t>(got);
        }
        return total;
    }

private:
    FileDescriptor fd_;
};

class PosixLogHold final : public LogHold {
public:
    explicit PosixLogHold(FileDescriptor fd) : fd_(std::move(fd)) {}

private:
    FileDescriptor fd_;  // closing it releases the lock
};

}  // namespace

std::unique_ptr<SharedReadFile> OpenSharedRead(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    FileDescriptor fd = OpenRegularFile(path, error);
    if (!fd.valid()) return nullptr;
    return std::make_unique<PosixSharedReadFile>(std::move(fd));
}

std::unique_ptr<LogHold> OpenLogHold(const std::filesystem::path& path, std::error_code& error) {
    error.clear();
    FileDescriptor fd = OpenRegularFile(path, error);
    if (!fd.valid()) return nullptr;
    if (!TryLockWholeFile(fd.get(), false)) {
        error = LockError();
        return nullptr;
    }
    return std::make_unique<PosixLogHold>(std::move(fd));
}

bool AppendSharedWrite(const std::filesystem::path& path, std::string_view bytes, std::error_code& error) {
    error.clear();
    FileDescriptor fd(OpenRetrying(path, O_WRONLY | O_APPEND | O_CREAT, 0644));
    if (!fd.valid()) {
        error = LastError();
        return false;
    }
    if (!TryLockWholeFile(fd.get(), true)) {
        error = LockError();
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t rc = write(fd.get(), bytes.data() + written, bytes.size() - written);
        if (rc < 0) {
            if (errno == EINTR) continue;
            error = LastError();
            return false;
        }
        written += static_cast<std::size_t>(rc);
    }
    // Closing drops the lock; a failing close may mean the data did not land.
    if (fd.Close() != 0) {
        error = LastError();
        return false;
    }
    return true;
}

}  // namespace marlox::platform
