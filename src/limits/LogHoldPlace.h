#pragma once
// Which hold stops the program writing a log. A program under Wine is kept
// out by Wine's own server, which knows nothing of a native lock: for a log
// inside a Wine prefix the hold is taken there, by a Windows program.

#include <filesystem>
#include <optional>
#include <string>

namespace marlox {

// A log inside a Wine prefix, as the programs of that prefix name it.
struct WinePlace {
    std::filesystem::path prefix;
    std::string windowsPath;  // UTF-8, such as C:\users\me\AppData\...\Log.txt
};

// The prefix `log` lies in and its Windows path there, for a log below a
// prefix's drive_c or one of its dosdevices drives; a prefix is a folder
// holding Wine's system.reg. Nothing for any other log: it takes the native
// hold.
std::optional<WinePlace> WinePlaceOf(const std::filesystem::path& log);

}  // namespace marlox
