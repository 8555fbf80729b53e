/*
 * Reads and writes single keys of one settings file through the platform's private-profile text
 * functions. Every typed read goes through ReadString and every typed write through WriteString,
 * so integers and booleans are stored as decimal text. ReadInteger parses with ParseProfileInteger
 * and falls back to the caller's default. A refused write becomes ProfileWriteError, which carries
 * the system's error code.
 */
#include "shell/IniFile.h"

#include "platform/platform.h"
#include "shell/ProfileInteger.h"

namespace marlox {

ProfileWriteError::ProfileWriteError(const std::filesystem::path& file, const std::error_code& error)
    : std::runtime_error("Unable to write to " + platform::PathToUtf8(file)), error_(error) {}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const {
    return ParseProfileInteger(ReadString(section, key, "")).value_or(defaultValue);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // A text such as "yes" does not parse as an integer, so it gives back the default rather than
    // true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) const {
    return platform::ReadPrivateProfileText(file_, section, key, defaultValue, kMaxProfileTextChars);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
    // Only a missing key gives back each of two different defaults.
    return ReadString(section, key, "0") != "0" || ReadString(section, key, "1") != "1";
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) const {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) const {
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) const {
    std::error_code error;
    // The platform call fills the error code, and the exception keeps it for code().
    if (!platform::WritePrivateProfileText(file_, section, key, value, error)) throw ProfileWriteError(file_, error);
}

}  // namespace marlox
