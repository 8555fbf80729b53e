#pragma once
// The settings file accessor: every read and every write goes straight to the
// file through the platform's private-profile functions; nothing is cached.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace marlox {

// A write the system refused; what() is the program's fixed "Unable to write
// to <file>", and code() keeps why, so a caller can tell a full disk from a
// missing folder.
class ProfileWriteError : public std::runtime_error {
public:
    ProfileWriteError(const std::filesystem::path& file, const std::error_code& error);

    const std::error_code& code() const noexcept { return error_; }

private:
    std::error_code error_;
};

// Texts are read with room for this many characters.
inline constexpr std::size_t kMaxProfileTextChars = 2047;

class IniFile {
public:
    explicit IniFile(std::filesystem::path file) : file_(std::move(file)) {}

    const std::filesystem::path& FileName() const { return file_; }

    // `defaultValue` for a missing file, section or key, and for a text that
    // is no integer (ParseProfileInteger).
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const;
    // An integer whose default is 1 or 0; anything but 0 is true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const;
    // Whether the file holds the key, with any value, an empty one included.
    bool HasKey(std::string_view section, std::string_view key) const;

    // Each throws ProfileWriteError when the write is refused.
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value) const;
    void WriteBool(std::string_view section, std::string_view key, bool value) const;
    void WriteString(std::string_view section, std::string_view key, std::string_view value) const;

private:
    std::filesystem::path file_;
};

}  // namespace marlox
