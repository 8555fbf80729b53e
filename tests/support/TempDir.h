#pragma once
// A folder of its own for each test, removed afterwards.

#include <filesystem>
#include <string>
#include <string_view>

namespace marlox::testing {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Writes `bytes` to `name` below the folder (creating folders) and
    // returns the full path.
    std::filesystem::path Write(const std::filesystem::path& name, std::string_view bytes) const;
    void Append(const std::filesystem::path& name, std::string_view bytes) const;

private:
    std::filesystem::path path_;
};

}  // namespace marlox::testing
