#pragma once
// The read-state file beside settings.ini: what the reads of the last run
// left, so that a restart reads only what the logs gained meanwhile. It is
// only ever a shortcut: whatever is wrong with it, the logs are read afresh.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/ReadState.h"

namespace marlox {

inline constexpr std::string_view kReadStateFileName = "readstate.dat";

// The entries of `file`. Nothing, silently, when there is no such file;
// nothing and one line on `diagnostics` when it cannot be read or does not
// decode whole (damaged, cut short, foreign, of another format): the next
// write rebuilds it. Throws only std::bad_alloc.
std::vector<LogReadState> LoadReadStateFile(const std::filesystem::path& file, std::ostream& diagnostics);

// Replaces `file` whole with `bytes` (ComposeReadStateFile), the way the
// settings file is replaced; false and one line on `diagnostics` when the
// system refuses. Throws only std::bad_alloc.
bool WriteReadStateFile(const std::filesystem::path& file, std::string_view bytes, std::ostream& diagnostics);

// The log's size now; none when the system cannot tell it (no such file).
std::optional<std::uint64_t> LogSizeNow(const std::filesystem::path& log);

struct RestoredState {
    int accountId = 0;
    std::size_t entry = 0;  // its index in the entries restored from

    bool operator==(const RestoredState&) const = default;
};

// Puts each entry into the account whose log it names (FilePath as UTF-8),
// when that account has no state yet and its log is still at least as long
// as when the entry was taken: a shorter log was cut or replaced and is read
// afresh, as is one whose first bytes differ (the reader sees that). The
// accounts that got a state, by ascending id.
std::vector<RestoredState> RestoreReadStates(AccountTable& table, const std::vector<LogReadState>& entries);

}  // namespace marlox
