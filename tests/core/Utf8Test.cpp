// Ill-formed UTF-8 becomes one U+FFFD per maximal subpart: the count moves
// the character positions a log line is read at.

#include <gtest/gtest.h>

#include "accounts/Utf8.h"

namespace marlox {
namespace {

TEST(Utf8Test, OneReplacementPerMaximalSubpart) {
    const std::pair<std::string, std::u32string> cases[] = {
        {"\xE2\x82", U"\uFFFD"},
        {"\xC0\xAF", U"\uFFFD\uFFFD"},
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xF0\x9F\x98", U"\uFFFD"},
        {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a\x80z", U"a\uFFFDz"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xE2\x82"
         "a",
         U"\uFFFDa"},
        {"\xFF\xFE", U"\uFFFD\uFFFD"},
        {"\xD0\x9F", U"\u041F"},
    };
    for (const auto& [bytes, expected] : cases) EXPECT_EQ(DecodeUtf8(bytes), expected);
}

TEST(Utf8Test, SupplementaryCharactersTakeTwoUnits) {
    EXPECT_EQ(DecodeUtf8ToUtf16("\xF0\x9F\x98\x80"
                                "a"),
              (std::u16string{0xD83D, 0xDE00, u'a'}));
    EXPECT_EQ(EncodeUtf8(U"Подписались \U0001F600"), "Подписались \xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace marlox
