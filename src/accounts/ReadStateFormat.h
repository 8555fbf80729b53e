#pragma once
// The bytes of the read-state file. All numbers are little-endian.
//
//   "MRLXREAD"  u32 format version  u32 entry count  u64 entry bytes
//   the entries, one per log
//   u32 CRC-32 of everything before it
//
// A file that does not decode whole is not used at all: a state that is not
// exactly what a read left could make counts differ from a fresh read.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "accounts/ReadState.h"

namespace marlox {

inline constexpr std::uint32_t kReadStateFormat = 1;

enum class ReadStateFault {
    None,
    Foreign,    // not a read-state file at all
    Truncated,  // cut short
    Damaged,    // the check sum or the contents do not fit
    Older,      // written by an earlier version of the program
    Newer,      // written by a later version of the program
};

// One entry's bytes.
std::string EncodeReadStateEntry(const LogReadState& state);

// The whole file around encoded entries; empty entries (accounts without a
// state) are left out.
std::string ComposeReadStateFile(const std::vector<std::string>& entries);

struct DecodedReadState {
    ReadStateFault fault = ReadStateFault::None;
    std::uint32_t format = 0;           // the version the file says it has, once its header was read
    std::vector<LogReadState> entries;  // none unless fault is None
};

DecodedReadState DecodeReadStateFile(std::string_view bytes);

}  // namespace marlox
