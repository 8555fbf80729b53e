/*
 * Gives every command the same front end: parse the arguments, answer --help on stdout, and turn
 * problems into a message on stderr and an exit code.
 */
#include "cli/CommandLine.h"

#include <ostream>

#include "cli/ExitCodes.h"

namespace marlox::cli {

std::optional<int> ParseCommandLine(const OptionParser& parser, std::string_view about, Arguments args,
                                    std::ostream& out, std::ostream& err) {
    const ParseResult result = parser.Parse(args);
    // A failed parse, and any kind the switch does not return from, falls through to the usage
    // error.
    switch (result.kind) {
        case ParseResult::Kind::Parsed:
            return std::nullopt;
        case ParseResult::Kind::HelpRequested:
            out << parser.Help(about);
            return kExitOk;
        case ParseResult::Kind::Failed:
            break;
    }
    return ReportUsageError(parser, result.error, err);
}

int ReportUsageError(const OptionParser& parser, std::string_view message, std::ostream& err) {
    // The usage follows the message, and the exit code is kExitUsageOrFile.
    err << parser.Program() << ": " << message << '\n' << parser.Usage();
    return kExitUsageOrFile;
}

// Unlike ReportUsageError, this writes no usage and lets the caller pick the exit code.
int ReportFailure(const OptionParser& parser, std::string_view message, int exitCode, std::ostream& err) {
    err << parser.Program() << ": " << message << '\n';
    return exitCode;
}

}  // namespace marlox::cli
