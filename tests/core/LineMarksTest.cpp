// Every variant of the reader's first pass against the rule written plainly:
// a line feed is '\n'; a byte is notable when it is a zero byte, a dash, the
// second byte of a log word, or a CR not followed by '\n'.

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "accounts/ActionKinds.h"
#include "accounts/LineMarks.h"

namespace marlox {
namespace {

// `bytes` holds the stretch and the bytes after it.
std::vector<BlockMarks> MarkPlainly(const std::vector<unsigned char>& bytes, std::size_t size) {
    std::vector<BlockMarks> marks((size + 63) / 64);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = bytes[i];
        bool wordByte = false;
        for (const ActionKindInfo& kind : kActionKinds)
            wordByte = wordByte || c == static_cast<unsigned char>(kind.logWord[1]);
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (c == '\n') marks[i / 64].lineFeeds |= bit;
        if (c == 0 || c == '-' || wordByte || (c == '\r' && bytes[i + 1] != '\n')) marks[i / 64].notable |= bit;
    }
    return marks;
}

// The variant's blocks, with one more after them that it must leave alone.
std::vector<BlockMarks> MarkWith(MarkFunction mark, const std::vector<unsigned char>& bytes, std::size_t size) {
    const BlockMarks untouched{0x0123456789ABCDEFull, 0xFEDCBA9876543210ull};
    std::vector<BlockMarks> marks((size + 63) / 64 + 1, untouched);
    mark(bytes.data(), size, marks.data());
    EXPECT_EQ(marks.back().lineFeeds, untouched.lineFeeds);
    EXPECT_EQ(marks.back().notable, untouched.notable);
    marks.pop_back();
    return marks;
}

std::size_t CountMarks(const std::vector<BlockMarks>& marks) {
    std::size_t count = 0;
    for (const BlockMarks& block : marks)
        count += static_cast<std::size_t>(std::popcount(block.lineFeeds) + std::popcount(block.notable));
    return count;
}

// Bytes drawn mostly from the ones that matter, so every kind of mark and
// near miss occurs often: line ends, zero bytes, dashes, the lead and second
// bytes of the words and their neighbours, bytes with the same low four bits.
std::vector<unsigned char> RandomBytes(std::mt19937& random, std::size_t size) {
    static const unsigned char alphabet[] = {0x00, 0x0A, 0x0D, 0x0D, 0x10, 0x1A, 0x1D, '-',  '-',  '=',  0xD0, 0xD0,
                                             0x9F, 0x9E, 0x94, 0x8F, 0x84, 0x8E, 0xBF, 0xD1, 0x80, 'a',  '[',  ' ',
                                             0xFF, 0x7F, 0x2D, 0x3D, 0x14, 0x1E, 0x1F, 0x8D, 0x8A, 0x9D, 0x90};
    std::vector<unsigned char> bytes(size + kMarkReadAhead);
    for (auto& b : bytes)
        b = random() % 4 == 0 ? static_cast<unsigned char>(random()) : alphabet[random() % sizeof alphabet];
    return bytes;
}

class LineMarksTest : public ::testing::TestWithParam<ScanVariant> {};

TEST_P(LineMarksTest, MarksWhatThePlainRuleMarks) {
    const MarkFunction mark = MarkFunctionOf(GetParam());
    if (!mark) GTEST_SKIP() << NameOf(GetParam()) << " is not built in or not run by this processor";
    std::mt19937 random(11);
    std::size_t marked = 0;
    // Every size up to a few blocks, so each end of a block is met, then long stretches.
    std::vector<std::size_t> sizes;
    for (std::size_t size = 0; size <= 200; ++size) sizes.push_back(size);
    for (std::size_t size : {1000u, 4095u, 16384u, 65536u}) sizes.push_back(size);
    for (std::size_t size : sizes) {
        for (int round = 0; round < 3; ++round) {
            const std::vector<unsigned char> bytes = RandomBytes(random, size);
            const std::vector<BlockMarks> want = MarkPlainly(bytes, size);
            const std::vector<BlockMarks> have = MarkWith(mark, bytes, size);
            ASSERT_EQ(have.size(), want.size());
            for (std::size_t b = 0; b < want.size(); ++b) {
                ASSERT_EQ(have[b].lineFeeds, want[b].lineFeeds) << "size " << size << " block " << b;
                ASSERT_EQ(have[b].notable, want[b].notable) << "size " << size << " block " << b;
            }
            marked += CountMarks(want);
        }
    }
    EXPECT_GT(marked, 10000u);  // the test data really holds marks
}

// A CR at the end of the stretch is told apart by the byte after it.
TEST_P(LineMarksTest, LastCarriageReturnLooksAtTheByteAfter) {
    const MarkFunction mark = MarkFunctionOf(GetParam());
    if (!mark) GTEST_SKIP() << NameOf(GetParam()) << " is not built in or not run by this processor";
    for (std::size_t size : {1u, 31u, 32u, 63u, 64u, 65u}) {
        std::vector<unsigned char> bytes(size + kMarkReadAhead, 'x');
        bytes[size - 1] = '\r';
        bytes[size] = '\n';
        EXPECT_EQ(MarkWith(mark, bytes, size).back().notable, 0u) << size;
        bytes[size] = 'x';
        EXPECT_EQ(MarkWith(mark, bytes, size).back().notable, std::uint64_t{1} << ((size - 1) % 64)) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, LineMarksTest,
                         ::testing::Values(ScanVariant::Portable, ScanVariant::Sse2, ScanVariant::Avx2,
                                           ScanVariant::Avx512),
                         [](const ::testing::TestParamInfo<ScanVariant>& p) { return std::string(NameOf(p.param)); });

// The variant the build chose is one that runs here.
TEST(ChosenScanVariantTest, RunsHere) { EXPECT_NE(MarkFunctionOf(ChosenScanVariant()), nullptr); }

}  // namespace
}  // namespace marlox
