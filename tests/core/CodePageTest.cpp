/*
 * These tests check the platform code pages: the machine's own page, CP1251 and UTF-8 opened by
 * name, and ShortNameFromUtf8, which turns a folder name into an account name. EncodeChar gives
 * the bytes of one character, or an empty string when the page cannot represent it. ToUtf8 turns
 * the page's bytes back into UTF-8, and the tests check that the two round-trip. OpenCodePage
 * returns nullptr for a name it does not know, so every test stops early through ASSERT_NE.
 * Account names replace characters missing from the page with the default character and are cut to
 * kMaxNameBytes without splitting a character.
 */
#include <gtest/gtest.h>

#include <string>

#include "accounts/AccountTable.h"
#include "accounts/Utf8.h"
#include "platform/platform.h"

namespace marlox {
namespace {

using platform::CodePage;
using platform::OpenCodePage;

// The UTF-8 form of a single character, used as the reference in round-trip checks.
std::string Utf8Of(char32_t ch) { return EncodeUtf8(std::u32string(1, ch)); }

std::string Repeat(std::string_view piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. Callers follow up with their own ASSERT_NE to stop.
std::unique_ptr<CodePage> OpenOrFail(std::string_view name) {
    auto page = OpenCodePage(name);
    EXPECT_NE(page, nullptr) << name;
    return page;
}

// ---------------------------------------------------------------- system

TEST(SystemCodePageTest, EveryCharacterItEncodesDecodesBackToItself) {
    const CodePage& page = platform::SystemCodePage();
    // The set spans ASCII, Cyrillic, accented Latin, the euro sign, CJK and an emoji outside the
    // BMP, so some characters encode whatever the machine's page is.
    for (char32_t ch : {U'A', U'z', U'0', U' ', U'~', U'?', U'Ж', U'я', U'Ё', U'é', U'€', U'中', U'😀'}) {
        const std::string bytes = page.EncodeChar(ch);
        if (bytes.empty()) continue;  // not in this machine's code page
        EXPECT_EQ(page.ToUtf8(bytes), Utf8Of(ch)) << "U+" << std::hex << static_cast<std::uint32_t>(ch);
    }
}

TEST(SystemCodePageTest, KeepsAsciiAsItIs) {
    const CodePage& page = platform::SystemCodePage();
    EXPECT_EQ(page.EncodeChar(U'A'), "A");
    EXPECT_EQ(page.ToUtf8("Log.txt 09:15"), "Log.txt 09:15");
    // Besides ASCII passing through unchanged, the page must report a non-empty name.
    EXPECT_FALSE(page.Name().empty());
}

// ---------------------------------------------------------------- CP1251

struct EncodeCase {
    char32_t ch;
    std::string bytes;  // empty: not representable
};

class Cp1251EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Cp1251EncodeTest, EncodesOneCharacter) {
    const auto page = OpenOrFail("CP1251");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->EncodeChar(GetParam().ch), GetParam().bytes);
}

// Unrepresentable characters give empty bytes. So do code points that are not characters: the lone
// surrogate 0xD800, and 0x110000, which lies past the Unicode maximum 0x10FFFF.
INSTANTIATE_TEST_SUITE_P(Characters, Cp1251EncodeTest,
                         ::testing::Values(EncodeCase{U'A', "A"}, EncodeCase{U'А', "\xC0"},  // Cyrillic A
                                           EncodeCase{U'я', "\xFF"}, EncodeCase{U'Ё', "\xA8"}, EncodeCase{U'€', "\x88"},
                                           EncodeCase{U'中', ""}, EncodeCase{U'😀', ""}, EncodeCase{U'é', ""},
                                           EncodeCase{0xD800, ""},      // a lone surrogate is no character
                                           EncodeCase{0x110000, ""}));  // beyond Unicode

TEST(Cp1251Test, DefaultCharacterIsQuestionMark) {
    const auto page = OpenOrFail("CP1251");
    ASSERT_NE(page, nullptr);
    // ShortNameFromUtf8 writes this "?" in place of missing characters, as the "ab?cd" case
    // expects.
    EXPECT_EQ(page->DefaultChar(), "?");
}

TEST(Cp1251Test, DecodesCyrillicBytes) {
    const auto page = OpenOrFail("CP1251");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ToUtf8("\xCF\xF0\xE8\xE2\xE5\xF2, Log"), "Привет, Log");
    // Empty input gives empty output, not a failure.
    EXPECT_EQ(page->ToUtf8(""), "");
}

TEST(Cp1251Test, EncodedCharacterDecodesBack) {
    const auto page = OpenOrFail("CP1251");
    ASSERT_NE(page, nullptr);
    // Covers the 64 contiguous code points from U+0410 to U+044F, each of which must survive
    // encode then decode.
    for (char32_t ch = U'А'; ch <= U'я'; ++ch) EXPECT_EQ(page->ToUtf8(page->EncodeChar(ch)), Utf8Of(ch));
}

// ---------------------------------------------------------------- UTF-8

TEST(Utf8CodePageTest, EncodesWholeCharacters) {
    const auto page = OpenOrFail("UTF-8");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->EncodeChar(U'Ж'), "\xD0\x96");
    EXPECT_EQ(page->EncodeChar(U'😀'), "\xF0\x9F\x98\x80");
    // 0xDC00 is a low surrogate, so even UTF-8 refuses it.
    EXPECT_EQ(page->EncodeChar(0xDC00), "");
}

TEST(Utf8CodePageTest, InvalidByteBecomesReplacementCharacter) {
    const auto page = OpenOrFail("UTF-8");
    ASSERT_NE(page, nullptr);
    // The stray 0xFF byte becomes U+FFFD, which is three bytes in UTF-8. Valid text on both sides
    // is kept as it is.
    EXPECT_EQ(page->ToUtf8("Ж\xFFok"), "Ж\xEF\xBF\xBDok");
    EXPECT_EQ(page->ToUtf8("Привет"), "Привет");
}

TEST(OpenCodePageTest, UnknownNamesGiveNothing) {
    // An empty name and a known name with a suffix are rejected just like unknown names.
    for (const char* name : {"NO-SUCH-CODEPAGE", "", "CP1251//TRANSLIT", "UTF-16"}) {
        EXPECT_EQ(OpenCodePage(name), nullptr) << '"' << name << '"';
    }
}

// ---------------------------------------------------------------- account names

struct ShortNameCase {
    const char* label;
    const char* codePage;
    // Input in UTF-8. `expected` holds bytes in the named page.
    std::string folderName;
    std::string expected;
};

class ShortNameTest : public ::testing::TestWithParam<ShortNameCase> {};

TEST_P(ShortNameTest, ConvertsAndCuts) {
    const auto page = OpenOrFail(GetParam().codePage);
    ASSERT_NE(page, nullptr);
    const std::string name = ShortNameFromUtf8(GetParam().folderName, *page);
    EXPECT_EQ(name, GetParam().expected);
    // Whatever the page, the name never exceeds kMaxNameBytes.
    EXPECT_LE(name.size(), kMaxNameBytes);
}

INSTANTIATE_TEST_SUITE_P(Names, ShortNameTest,
                         ::testing::Values(
                             // 127 two-byte letters fit in 255 bytes; the 128th would be split.
                             ShortNameCase{"Utf8CyrillicCutOnCharacter", "UTF-8", Repeat("Ж", 200), Repeat("Ж", 127)},
                             ShortNameCase{"Utf8EmojiCutOnCharacter", "UTF-8", Repeat("😀", 100), Repeat("😀", 63)},
                             ShortNameCase{"AsciiCutTo255", "UTF-8", std::string(300, 'a'), std::string(255, 'a')},
                             ShortNameCase{"Cp1251Cyrillic", "CP1251", "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
                             ShortNameCase{"Cp1251LacksCharacter", "CP1251", "ab中cd", "ab?cd"},
                             ShortNameCase{"Cp1251LacksEmoji", "CP1251", "x😀y", "x?y"},
                             ShortNameCase{"Cp1251CutTo255", "CP1251", Repeat("Ж", 300), std::string(255, '\xC6')}),
                         [](const ::testing::TestParamInfo<ShortNameCase>& caseInfo) {
                             // gtest requires parameter names to be unique and made of letters,
                             // digits and underscores, so each label must meet that.
                             return std::string(caseInfo.param.label);
                         });

}  // namespace
}  // namespace marlox
