#pragma once
// Whether the last read of each account could open and read its log, as the
// overview's state column tells it ("Нет доступа к логу").

#include <vector>

#include "accounts/LogReader.h"

namespace marlox {

class ReadFailures {
public:
    // What a finished load of the account found. A load that read nothing
    // (skipped by the 10-second rule, or for no account) leaves the last
    // word as it was; a log that is missing or stops at a line that does
    // not parse was reachable.
    void Note(int accountId, ReadOutcome outcome);
    bool Failed(int accountId) const;

private:
    std::vector<bool> failed_;  // by account index; past the end: never failed
};

}  // namespace marlox
