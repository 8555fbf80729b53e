#pragma once
// A log that is there but cannot be read, for as long as this lives: on POSIX
// a named pipe in its place, on Windows the file held open sharing nothing.

#include <filesystem>
#include <memory>

namespace marlox::testing {

class UnreadableLog {
public:
    explicit UnreadableLog(const std::filesystem::path& log);
    ~UnreadableLog();
    UnreadableLog(const UnreadableLog&) = delete;
    UnreadableLog& operator=(const UnreadableLog&) = delete;

private:
    struct Hold;
    std::unique_ptr<Hold> hold_;
};

}  // namespace marlox::testing
