// The fast candidate masks must mark exactly what the portable ones mark, so
// the reader counts the same on every processor.

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <vector>

#include "accounts/LineScanner.h"

namespace marlox {
namespace {

TEST(CandidateMaskTest, FastAndPortableMasksAgree) {
    std::mt19937 random(7);
    // Bytes drawn mostly from the ones that matter, so every kind of candidate
    // and near miss occurs often.
    const unsigned char alphabet[] = {0x00, 0x0A, 0x0D, 0x10, 0x1A, 0x1D, '-',  '-', 0xD0, 0xD0, 0x9F, 0x9E,
                                      0x94, 0x8F, 0x84, 0x8E, 0xBF, 0xD1, 0x80, 'a', '[',  ' ',  0xFF, 0x7F};
    constexpr std::size_t kBlocks = 4096;
    std::vector<unsigned char> bytes(kBlocks * 32 + 64);
    for (auto& b : bytes)
        b = random() % 3 == 0 ? static_cast<unsigned char>(random()) : alphabet[random() % sizeof alphabet];
    std::vector<std::uint32_t> fast(kBlocks), portable(kBlocks);
    scan_detail::ComputeMasks(bytes.data(), kBlocks, fast.data());
    scan_detail::ComputeMasksPortable(bytes.data(), kBlocks, portable.data());
    for (std::size_t i = 0; i < kBlocks; ++i) ASSERT_EQ(fast[i], portable[i]) << "block " << i;
    std::size_t marked = 0;
    for (auto m : portable) marked += static_cast<std::size_t>(std::popcount(m));
    EXPECT_GT(marked, kBlocks);  // the test data really holds candidates
}

}  // namespace
}  // namespace marlox
