// The log reader fed arbitrary bytes in arbitrary append steps.
//
// Input: byte 0 picks the chunk size and how short the file's reads come,
// byte 1 the number of append steps, the next bytes one cut point each, the
// rest is the log. Korvex PRO appends whole lines, so the log is fed twice:
// cut just after a line break, where the incremental reads must end exactly
// where one fresh read of the whole log does; and cut anywhere, where only
// the limits must hold. Whatever happens, records stay within capacity and a
// read that stops at a bad date or time leaves the account as it was.

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "accounts/AccountTable.h"
#include "accounts/DateText.h"
#include "accounts/LogReader.h"
#include "accounts/TDateTime.h"

namespace {

using namespace marlox;

// The log as the reader sees it: whatever the current step has appended.
class MemoryFile final : public platform::SharedReadFile {
public:
    MemoryFile(std::string bytes, std::size_t longestRead) : bytes_(std::move(bytes)), longestRead_(longestRead) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t length) override {
        if (offset >= bytes_.size()) return 0;
        const std::size_t n = std::min({length, bytes_.size() - static_cast<std::size_t>(offset), longestRead_});
        std::memcpy(buffer, bytes_.data() + offset, n);
        return n;
    }

private:
    std::string bytes_;
    std::size_t longestRead_;
};

struct FuzzLog {
    std::string content;  // what has been appended so far
    std::size_t longestRead = 1;
};

LogReader MakeReader(const std::shared_ptr<FuzzLog>& log, std::size_t chunkSize, bool readAhead) {
    LogReaderOptions options;
    if (readAhead) options.readAheadFrom = 0;
    options.format = DateFormat(platform::RegionalFormat{"dd.MM.yyyy", ':'});
    options.clock = [] { return EncodeDate(2016, 6, 16) + EncodeTime(12, 0, 0); };
    options.throttle = false;
    options.chunkSize = chunkSize;
    options.openFile = [log](const std::filesystem::path&, std::error_code&) {
        return std::make_unique<MemoryFile>(log->content, log->longestRead);
    };
    return LogReader(std::move(options));
}

// The reader checks that Log.txt exists before opening it through the seam.
const std::filesystem::path& ExistingLogPath() {
    static const std::filesystem::path path = [] {
        auto file = fuzz::ScratchFile("Log.txt");
        fuzz::WriteWholeFile(file, "");
        return file;
    }();
    return path;
}

TAccounts NewAccount() {
    TAccounts account;
    account.Name = "fuzz";
    account.FilePath = ExistingLogPath();
    return account;
}

bool SameAccount(const TAccounts& a, const TAccounts& b) {
    return a.Name == b.Name && a.FilePath == b.FilePath && a.Events == b.Events && a.DateCount == b.DateCount &&
           a.LastUpdateLog == b.LastUpdateLog && a.lastAdd == b.lastAdd && a.lastDel == b.lastDel &&
           a.lastLike == b.lastLike && a.isFavorite == b.isFavorite && a.isError == b.isError && a.resume == b.resume;
}

bool SameCounts(const TAccounts& a, const TAccounts& b) {
    return a.Events == b.Events && a.DateCount == b.DateCount && a.lastAdd == b.lastAdd && a.lastDel == b.lastDel &&
           a.lastLike == b.lastLike;
}

void CheckCapacity(const TAccounts& account) {
    MARLOX_FUZZ_CHECK(account.DateCount >= 0);
    MARLOX_FUZZ_CHECK(account.DateCount <= kMaxDays - 1);
    // An account never read yet holds no records at all.
    if (account.LastUpdateLog != 0) {
        MARLOX_FUZZ_CHECK(account.Events.size() == static_cast<std::size_t>(account.DateCount) + 1);
    } else {
        MARLOX_FUZZ_CHECK(account.Events.empty() && account.DateCount == 0);
    }
}

// One read of the log as it now stands, with the checks every read must pass.
ReadOutcome CheckedRead(const LogReader& reader, TAccounts& account) {
    const TAccounts before = account;
    const ReadResult result = reader.Read(0, account);
    MARLOX_FUZZ_CHECK(result.outcome == ReadOutcome::Completed || result.outcome == ReadOutcome::BadDateOrTime);
    if (result.outcome == ReadOutcome::BadDateOrTime) {
        MARLOX_FUZZ_CHECK(result.badLine >= 0);
        MARLOX_FUZZ_CHECK(SameAccount(account, before));
    }
    CheckCapacity(account);
    return result.outcome;
}

// Feeds `log` up to each cut in turn, then whole; the outcome of the last read.
ReadOutcome ReadInSteps(const LogReader& reader, FuzzLog& fuzzLog, std::string_view log,
                        const std::vector<std::size_t>& cuts, TAccounts& account) {
    for (std::size_t cut : cuts) {
        fuzzLog.content.assign(log.substr(0, cut));
        CheckedRead(reader, account);
    }
    fuzzLog.content.assign(log);
    return CheckedRead(reader, account);
}

// Moves a cut to just after the next line break (or the end of the log).
std::size_t AfterLineBreak(std::string_view log, std::size_t cut) {
    const std::size_t lineBreak = log.find_first_of("\r\n", cut == 0 ? 0 : cut - 1);
    return lineBreak == std::string_view::npos ? log.size() : lineBreak + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t chunkSize = 16 + (data[0] & 0x1Fu) * 7u;   // 16..233 bytes
    const std::size_t longestRead = 1 + ((data[0] >> 5) * 37u);  // 1..260 bytes per ReadAt
    const std::size_t stepCount = std::min<std::size_t>(data[1] % 8u, size - 2);
    const std::string_view log(reinterpret_cast<const char*>(data) + 2 + stepCount, size - 2 - stepCount);

    std::vector<std::size_t> anyCuts, lineCuts;
    for (std::size_t i = 0; i < stepCount; ++i) {
        const std::size_t cut = log.size() * data[2 + i] / 255u;
        anyCuts.push_back(cut);
        lineCuts.push_back(AfterLineBreak(log, cut));
    }
    std::sort(anyCuts.begin(), anyCuts.end());
    std::sort(lineCuts.begin(), lineCuts.end());

    auto fuzzLog = std::make_shared<FuzzLog>();
    fuzzLog->longestRead = longestRead;
    const LogReader reader = MakeReader(fuzzLog, chunkSize, (data[1] & 0x80u) != 0);

    TAccounts fresh = NewAccount();
    const ReadOutcome freshOutcome = ReadInSteps(reader, *fuzzLog, log, {}, fresh);

    // No line counted twice, none lost: appends at line boundaries add up to
    // the same records as one read of the whole log.
    TAccounts stepped = NewAccount();
    const ReadOutcome steppedOutcome = ReadInSteps(reader, *fuzzLog, log, lineCuts, stepped);
    MARLOX_FUZZ_CHECK(steppedOutcome == freshOutcome);
    if (freshOutcome == ReadOutcome::Completed) MARLOX_FUZZ_CHECK(SameCounts(stepped, fresh));

    // A re-read of an unchanged log changes nothing.
    if (freshOutcome == ReadOutcome::Completed) {
        TAccounts again = fresh;
        MARLOX_FUZZ_CHECK(CheckedRead(reader, again) == ReadOutcome::Completed);
        MARLOX_FUZZ_CHECK(SameCounts(again, fresh));
    }

    // Lines cut anywhere: a half-written line may be read as it stands, but
    // nothing may break.
    TAccounts cutAnywhere = NewAccount();
    ReadInSteps(reader, *fuzzLog, log, anyCuts, cutAnywhere);
    return 0;
}
