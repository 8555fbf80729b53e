/*
 * Answers the help and version options before any window is made: the usage text is one fixed
 * string, and the first argument that names either option is written to the stream and ends the
 * run with an exit code, while any other argument is left for the window.
 */
#include "ProgramInfo.h"

#include <string_view>

namespace marlox {

std::string ProgramUsage() {
    return "usage: marlox [--help | --version]\n"
           "\n"
           "Marlox for Korvex PRO counts the follows, unfollows and likes that Korvex PRO logs, per account\n"
           "and day, and watches the daily limits. Without options it opens its window.\n"
           "\n"
           "  --help     show this text\n"
           "  --version  print the version\n"
           "\n"
           "The same core on the command line: marlox-cli --help.\n";
}

std::optional<int> AnswerInfoRequest(std::span<char* const> args, std::ostream& out) {
    // Unknown arguments are skipped, not refused, and the first matching option wins; arguments
    // after it are not looked at.
    for (const char* arg : args) {
        const std::string_view option(arg);
        if (option == "--help" || option == "-h") {
            out << ProgramUsage();
        } else if (option == "--version") {
            out << "marlox " MARLOX_VERSION "\n";
        } else {
            continue;
        }
        out.flush();
        // Exit code 2 when the stream is in a failed state after writing and flushing, 0
        // otherwise.
        return out ? 0 : 2;
    }
    return std::nullopt;
}

}  // namespace marlox
