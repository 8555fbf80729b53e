// Whole-file replacement: a new file beside the old one, renamed over it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <random>
#include <string>

#include "platform/platform.h"
#include "platform/posix/PosixReplace.h"

namespace marlox::platform {

namespace {

std::error_code ErrnoError(int value) { return std::error_code(value, std::system_category()); }

// A link is followed to the file it names, so the link itself stays.
std::filesystem::path ResolveLink(const std::filesystem::path& path) {
    std::error_code ignored;
    if (!std::filesystem::is_symlink(path, ignored)) return path;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(path, ignored);
    return ignored ? path : resolved;
}

// Hidden, and unique to this process and call, so neither other writers nor
// directory listings trip over it.
std::filesystem::path TemporaryNameBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    std::string name(1, '.');
    name.append(target.filename().string())
        .append(".tmp-")
        .append(std::to_string(getpid()))
        .append("-")
        .append(std::to_string(salt))
        .append("-")
        .append(std::to_string(counter.fetch_add(1)));
    return target.parent_path() / name;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool posix::IsReplaceable(const std::filesystem::path& target, std::error_code& error) {
    struct stat existing {};
    if (stat(target.c_str(), &existing) != 0) return true;
    if (S_ISDIR(existing.st_mode)) {
        error = ErrnoError(EISDIR);
        return false;
    }
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(target.c_str(), W_OK) != 0) {
        error = ErrnoError(EACCES);
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error) {
    error.clear();
    const std::filesystem::path target = ResolveLink(path);
    if (!posix::IsReplaceable(target, error)) return false;
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;

    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = TemporaryNameBeside(target);
        fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd < 0) {
        error = ErrnoError(errno);
        return false;
    }

    auto fail = [&](int value) {
        if (fd >= 0) close(fd);
        unlink(temporary.c_str());
        error = ErrnoError(value);
        return false;
    };
    // The umask narrowed the mode of the new file; a replaced file keeps its own.
    if (exists) fchmod(fd, mode);
    if (!WriteAll(fd, bytes)) return fail(errno);
    if (fsync(fd) != 0 && errno != EINVAL) return fail(errno);
    const int closed = close(fd);
    fd = -1;
    if (closed != 0) return fail(errno);
    if (rename(temporary.c_str(), target.c_str()) != 0) return fail(errno);
    return true;
}

}  // namespace marlox::platform
