/*
 * Recognises a log inside a Wine prefix from its path. The absolute, normalised path is split into
 * components. Any folder followed by drive_c, or by dosdevices and a drive name, and holding
 * system.reg counts as a prefix. The remainder becomes a Windows path on that drive.
 */
#include "limits/LogHoldPlace.h"

#include <vector>

#include "platform/platform.h"

namespace marlox {

namespace {

// "c:" and the like: a drive as Wine's dosdevices folder names it.
bool IsDriveName(const std::string& name) {
    return name.size() == 2 && name[1] == ':' &&
           ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z'));
}

// Upper-cases the drive letter, so "c:" and "C:" give the same Windows path.
char UpperDrive(char letter) { return letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter; }

bool IsWinePrefix(const std::filesystem::path& folder) { return platform::FileExists(folder / "system.reg"); }

std::string WindowsPath(char drive, const std::vector<std::string>& rest) {
    std::string path{UpperDrive(drive), ':'};
    if (rest.empty()) path += '\\';
    for (const std::string& part : rest) path += '\\' + part;
    return path;
}

}  // namespace

std::optional<WinePlace> WinePlaceOf(const std::filesystem::path& log) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(log, error).lexically_normal();
    if (error) return std::nullopt;

    std::vector<std::filesystem::path> folders;
    std::vector<std::string> parts;
    for (const auto& part : absolute.relative_path()) {
        folders.push_back(part);
        parts.push_back(platform::PathToUtf8(part));
    }
    // The innermost prefix counts: a prefix kept inside another's drive is
    // the one its programs run in.
    std::filesystem::path folder = absolute.root_path();
    std::optional<WinePlace> place;
    // The last component is the file and is never tested as a folder; folder always holds the path
    // before parts[i].
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& name = parts[i];
        const bool driveC = name == "drive_c";
        const bool dosDrive = name == "dosdevices" && i + 2 < parts.size() && IsDriveName(parts[i + 1]);
        if ((driveC || dosDrive) && IsWinePrefix(folder)) {
            // Example: for /home/u/.wine/drive_c/Log.txt, at "drive_c" folder is /home/u/.wine,
            // giving that prefix and C:\Log.txt.
            const std::size_t restStart = driveC ? i + 1 : i + 2;
            const char drive = driveC ? 'C' : parts[i + 1][0];
            place = WinePlace{
                folder, WindowsPath(drive, {parts.begin() + static_cast<std::ptrdiff_t>(restStart), parts.end()})};
        }
        folder /= folders[i];
    }
    return place;
}

}  // namespace marlox
