/*
 * Shares one way to read an account's log from the start: without throttling, in the given code
 * page, and keeping the access-failure message beside the result. It also phrases the message for
 * a line that stops the read.
 */
#include "cli/FreshRead.h"

#include <utility>

namespace marlox::cli {

FreshRead ReadAfresh(std::int32_t id, TAccounts& account, const DateFormat& format,
                     const platform::CodePage& codePage) {
    FreshRead read;
    LogReaderOptions options;
    options.format = format;
    options.throttle = false;
    options.codePage = &codePage;
    // `read` is captured by reference, which holds because the reader runs before this function
    // returns. A later failure message replaces an earlier one.
    options.onAccessFailure = [&read](const std::string& message) { read.accessMessage = message; };
    read.result = LogReader(std::move(options)).Read(id, account);
    return read;
}

// Names the file, the line, and the date pattern and time separator in use, so the user can see
// which format failed.
std::string BadLineMessage(const TAccounts& account, std::int64_t badLine, const DateFormat& format) {
    return platform::PathToUtf8(account.FilePath) + ": line " + std::to_string(badLine) +
           ": a date or time that does not parse stopped the read (date format " + format.Pattern() +
           ", time separator '" + format.TimeSeparator() + "')";
}

}  // namespace marlox::cli
