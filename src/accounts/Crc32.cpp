/*
 * Computes the CRC-32 of a byte run through a 256-entry lookup table built at compile time from
 * the reflected polynomial, consuming one byte per table lookup.
 */
#include "accounts/Crc32.h"

#include <array>

namespace marlox {

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320u;

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        // Each entry is its index run through eight shift-and-xor steps, so the main loop can
        // handle eight bits with one lookup.
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1u) ? (crc >> 1) ^ kReflectedPolynomial : crc >> 1;
        table[byte] = crc;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
    // Inverting on entry and exit means a result passed back in as crc continues the same CRC, as
    // if both runs had come in one call.
    crc = ~crc;
    for (const char c : bytes) crc = kTable[(crc ^ static_cast<unsigned char>(c)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

}  // namespace marlox
