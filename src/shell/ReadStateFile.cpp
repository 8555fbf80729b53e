/*
 * Loads, saves and applies the read-state file. LoadReadStateFile reads the whole file through
 * FileBytes and hands the bytes to DecodeReadStateFile. On any read error or decoding fault it
 * writes one diagnostic line through Ignore and returns no entries. WriteReadStateFile passes the
 * composed bytes to the platform's atomic file write and reports a failure the same way.
 * RestoreReadStates then matches the loaded entries to accounts by the UTF-8 form of each
 * account's log path, using LogSizeNow to skip logs that have shrunk.
 */
#include "shell/ReadStateFile.h"

#include <memory>
#include <string>
#include <system_error>
#include <unordered_map>

#include "accounts/ReadStateFormat.h"
#include "platform/platform.h"

namespace marlox {

namespace {

// Far beyond the largest state kMaxAccounts accounts of kMaxDays days make.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 30;

// Maps each decoder fault to the phrase that follows the file name in the diagnostic; None gives
// an empty text, though LoadReadStateFile calls this only for a real fault.
std::string FaultText(const DecodedReadState& decoded) {
    switch (decoded.fault) {
        case ReadStateFault::None:
            break;
        case ReadStateFault::Foreign:
            return "is no read-state file";
        case ReadStateFault::Truncated:
            return "is cut short";
        case ReadStateFault::Damaged:
            return "is damaged";
        case ReadStateFault::Older:
            // Older and Newer include the format number the decoder found in the file.
            return "has an older format (" + std::to_string(decoded.format) + ")";
        case ReadStateFault::Newer:
            return "has a newer format (" + std::to_string(decoded.format) + ")";
    }
    return {};
}

void Ignore(std::ostream& diagnostics, const std::filesystem::path& file, const std::string& why) {
    diagnostics << "marlox: the read state " << platform::PathToUtf8(file) << ' ' << why
                << "; the logs are read afresh and it is written anew\n"
                << std::flush;
}

// The whole file; none, with `error` set, when it cannot be read.
std::optional<std::string> FileBytes(const std::filesystem::path& file, std::error_code& error) {
    const std::unique_ptr<platform::SharedReadFile> in = platform::OpenSharedRead(file, error);
    if (!in) return std::nullopt;
    try {
        const std::uint64_t size = in->Size();
        // A size over 1 GiB counts as a read failure with file_too_large, reported before any
        // memory is allocated for it.
        if (size > kMaxFileBytes) {
            error = std::make_error_code(std::errc::file_too_large);
            return std::nullopt;
        }
        std::string bytes(static_cast<std::size_t>(size), '\0');
        std::size_t got = 0;
        // A file that changed its size meanwhile shows as cut short or damaged.
        while (got < bytes.size()) {
            const std::size_t n = in->ReadAt(got, bytes.data() + got, bytes.size() - got);
            // A read of zero bytes ends the loop early; the string is then cut to what arrived, so
            // a file that shrank gives fewer bytes rather than trailing zeros.
            if (n == 0) break;
            got += n;
        }
        bytes.resize(got);
        return bytes;
    } catch (const std::system_error& failure) {
        error = failure.code();
        return std::nullopt;
    }
}

}  // namespace

std::vector<LogReadState> LoadReadStateFile(const std::filesystem::path& file, std::ostream& diagnostics) {
    // The first run has none.
    if (!platform::FileExists(file) && !platform::DirectoryExists(file)) return {};
    std::error_code error;
    const std::optional<std::string> bytes = FileBytes(file, error);
    if (!bytes) {
        Ignore(diagnostics, file, "cannot be read: " + platform::ErrorText(error));
        return {};
    }
    DecodedReadState decoded = DecodeReadStateFile(*bytes);
    if (decoded.fault != ReadStateFault::None) {
        Ignore(diagnostics, file, FaultText(decoded));
        return {};
    }
    return std::move(decoded.entries);
}

bool WriteReadStateFile(const std::filesystem::path& file, std::string_view bytes, std::ostream& diagnostics) {
    std::error_code error;
    bool written = false;
    try {
        // Only a runtime_error from the atomic write is caught; `written` then stays false, and
        // io_error gives the diagnostic below a reason.
        written = platform::WriteFileAtomically(file, bytes, error);
    } catch (const std::runtime_error&) {
        // No source of randomness for the temporary's name.
        error = std::make_error_code(std::errc::io_error);
    }
    if (!written) {
        diagnostics << "marlox: the read state could not be written to " << platform::PathToUtf8(file) << ": "
                    << platform::ErrorText(error) << '\n'
                    << std::flush;
    }
    return written;
}

std::optional<std::uint64_t> LogSizeNow(const std::filesystem::path& log) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(log, error);
    // Any failure, a missing file included, gives none; RestoreReadStates then leaves that account
    // to be read afresh.
    if (error) return std::nullopt;
    return static_cast<std::uint64_t>(size);
}

std::vector<RestoredState> RestoreReadStates(AccountTable& table, const std::vector<LogReadState>& entries) {
    // The keys are views into the entries' logPath strings, so they are valid only while `entries`
    // lives. When two entries name the same log, emplace keeps the first.
    std::unordered_map<std::string_view, std::size_t> byPath;
    byPath.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) byPath.emplace(entries[i].logPath, i);

    std::vector<RestoredState> restored;
    for (int id = 0; id < table.AccountCount; ++id) {
        TAccounts& account = table[id];
        // An account that already has a state keeps it; an entry never replaces it.
        if (HasReadState(account)) continue;
        const auto found = byPath.find(platform::PathToUtf8(account.FilePath));
        if (found == byPath.end()) continue;
        const std::optional<std::uint64_t> size = LogSizeNow(account.FilePath);
        const LogReadState& entry = entries[found->second];
        // For example, with entry.logSize 5000 and the log now at 4800, the entry is skipped; at
        // 5000 or at 6200 it is restored.
        if (!size || *size < entry.logSize) continue;
        PutReadState(entry, account);
        // The loop runs by id, so the results come in ascending id order.
        restored.push_back({id, found->second});
    }
    return restored;
}

}  // namespace marlox
