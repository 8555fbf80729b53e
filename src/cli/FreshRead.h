#pragma once
// An account's log read afresh, the one way every command that names
// accounts reads it: no throttle, the command's regional format.

#include <cstdint>
#include <string>

#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/LogReader.h"
#include "platform/platform.h"

namespace marlox::cli {

struct FreshRead {
    ReadResult result;
    std::string accessMessage;  // the reader's words when it could not open or read the log
};

FreshRead ReadAfresh(std::int32_t id, TAccounts& account, const DateFormat& format, const platform::CodePage& codePage);

// "LOG: line N: a date or time that does not parse stopped the read (date
// format P, time separator 'C')", lines counted from 0 as `days` counts them.
std::string BadLineMessage(const TAccounts& account, std::int64_t badLine, const DateFormat& format);

}  // namespace marlox::cli
