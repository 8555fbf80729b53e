#pragma once
// The in-memory store of everything known about Korvex PRO's accounts. An
// account is identified everywhere by its index, which stays valid for the
// whole run: entries are only appended, never moved or removed. An account
// whose folder went away keeps its entry, marked gone, and gets it back when
// the folder returns.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/HourCounts.h"
#include "accounts/TDateTime.h"
#include "platform/platform.h"

namespace marlox {

inline constexpr int kMaxAccounts = 1000;
inline constexpr int kMaxDays = 2000;
inline constexpr std::size_t kMaxNameBytes = 255;

// One calendar day of an account's log.
struct TDayEvents {
    std::int64_t startLine = 0;  // 0-based log line at which this day began
    TDateTime date = 0;          // whole days
    TDateTime time = 0;          // latest bracketed time of the day, as a fraction
    // Actions of the day, one counter per kind (see ActionKinds.h).
    std::int32_t countAdd = 0;
    std::int32_t countDel = 0;
    std::int32_t countLike = 0;

    bool operator==(const TDayEvents&) const = default;
};

// Where the next read of a log picks up: the byte offset and line index of the
// first line of the last known day, and the first bytes of the file so that a
// log that was replaced is noticed.
struct LogResumePoint {
    std::uint64_t byteOffset = 0;
    std::int64_t lineIndex = 0;
    std::string head;
    // The last day was opened by an unfinished last line: resume from the
    // day before it.
    bool reopenLastDay = false;

    bool operator==(const LogResumePoint&) const = default;
};

struct TAccounts {
    std::string Name;                // folder name in the 8-bit code page, at most 255 bytes
    std::filesystem::path FilePath;  // full path of the account's Log.txt
    // Day records 0..DateCount. Storage grows with the days actually read;
    // records past DateCount read as zero (see Day()).
    std::vector<TDayEvents> Events;
    std::int32_t DateCount = 0;
    // The actions of the last day record, Day(DateCount), per hour.
    HourCounts lastDayHours;
    TDateTime LastUpdateLog = 0;  // end of the last complete read; 0 = never read
    // The latest action of each kind (see ActionKinds.h); 0 = none.
    TDateTime lastAdd = 0;
    TDateTime lastDel = 0;
    TDateTime lastLike = 0;
    bool isFavorite = false;
    bool isError = false;
    bool isGone = false;  // its folder was removed while the program ran

    LogResumePoint resume;

    // Day record `index`; an all-zero record for an index not in use.
    const TDayEvents& Day(int index) const;
};

// The program-wide table of accounts, capacity kMaxAccounts.
class AccountTable {
public:
    AccountTable();

    std::vector<TAccounts> Accounts;  // size() == AccountCount
    std::int32_t AccountCount = 0;

    // Appends an entry; false (and nothing appended) when the table is full.
    bool Append(std::string name, std::filesystem::path filePath);
    void Clear();

    TAccounts& operator[](int index) { return Accounts[static_cast<std::size_t>(index)]; }
    const TAccounts& operator[](int index) const { return Accounts[static_cast<std::size_t>(index)]; }

    // The index of the first entry whose name, shown as UTF-8 through
    // `codePage`, equals `caption` when only the ASCII letters A-Z are
    // lower-cased; 0 when none does.
    std::int32_t getAccIdByName(std::string_view caption, const platform::CodePage& codePage) const;
};

// A folder name (UTF-8) as it is kept in `Name`: its first 255 UTF-16 units
// in the code page, what the code page lacks as its default character, cut to
// 255 bytes without splitting a character.
std::string ShortNameFromUtf8(std::string_view utf8, const platform::CodePage& codePage);

// Lower-cases ASCII A-Z only.
std::string AsciiLower(std::string_view text);

}  // namespace marlox
