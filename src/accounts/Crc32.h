#pragma once
// CRC-32 (the polynomial of zip and PNG): tells a file that was damaged on
// disk or cut short from one this program wrote.

#include <cstdint>
#include <string_view>

namespace marlox {

// The CRC-32 of `bytes`, continuing from `crc` (the CRC of the bytes before).
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

}  // namespace marlox
