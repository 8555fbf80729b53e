// Reading the update endpoint's answer and deciding on the notice.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/SplitByDelimiter.h"
#include "shell/UpdateCheck.h"
#include "shell/UpdateResponse.h"
#include "shell/VersionNumber.h"

namespace marlox {
namespace {

using Pieces = std::vector<std::string>;

// Tests the pure steps of the update check, from answer text to decision. SplitLines and
// SplitByDelimiter break the answer into lines and key=value pieces. ParseUpdateResponse keeps the
// version, link and date keys, IsNewerVersion compares dotted versions, and IsOpenableLink filters
// the link. DecideUpdateNotice combines them into an optional notice, while UpdateQuery and
// UpdateNoticeText build the request path and the notice wording. Each behaviour is a table of
// cases run by a parameterised test, so a new rule is one more case in its table.
struct SplitCase {
    const char* delimiter;
    const char* text;
    Pieces pieces;
};

class SplitByDelimiterTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitByDelimiterTest, SplitsAndTrims) {
    // The message quotes the text, so blanks in a failing case stay visible.
    EXPECT_EQ(SplitByDelimiter(GetParam().delimiter, GetParam().text), GetParam().pieces)
        << '"' << GetParam().text << '"';
}

// Pieces are trimmed of blanks and control characters at both ends; the \x01 and \x1F around the
// link go. Only a final empty piece is dropped. For example, "1.0.3." splits to 1, 0, 3, "" and
// loses the last, and ".." gives "", "", "" and keeps two. Blank-only text gives nothing, '='
// inside a value still splits, and an empty delimiter leaves the text whole.
INSTANTIATE_TEST_SUITE_P(Cases, SplitByDelimiterTest,
                         ::testing::Values(SplitCase{".", "1.0.3.0", {"1", "0", "3", "0"}},
                                           SplitCase{".", "1.0.3.", {"1", "0", "3"}},     // no empty last piece
                                           SplitCase{".", "1.0.3. \t", {"1", "0", "3"}},  // nor after blanks
                                           SplitCase{".", ".5", {"", "5"}},               // an empty first piece
                                           SplitCase{".", "1..3", {"1", "", "3"}},        // an empty piece between
                                           SplitCase{".", "", {}}, SplitCase{".", "   ", {}}, SplitCase{".", ".", {""}},
                                           SplitCase{".", "..", {"", ""}}, SplitCase{".", "abc", {"abc"}},
                                           SplitCase{"=", " version = 1.0.4.0 ", {"version", "1.0.4.0"}},
                                           SplitCase{"=", "\tlink=\x01http://x\x1F", {"link", "http://x"}},
                                           SplitCase{"=", "link=http://x/?a=1", {"link", "http://x/?a", "1"}},
                                           SplitCase{"=", "version=", {"version"}}, SplitCase{"=", "=1.0", {"", "1.0"}},
                                           SplitCase{"::", "a::b::", {"a", "b"}}, SplitCase{"", "a.b", {"a.b"}}));

// CR LF counts as one break, and a lone CR or LF as one each. A final break adds no empty line,
// but an empty line before it stays. "a\n\r" gives "a" and one empty line, because LF and then CR
// are two breaks.
TEST(SplitLinesTest, BreaksAtCrLfCrOrLf) {
    EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\n\nb\r\n"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(SplitLines("a\r\rb"), (std::vector<std::string_view>{"a", "", "b"}));
    EXPECT_EQ(SplitLines("a\n\r"), (std::vector<std::string_view>{"a", ""}));
    EXPECT_TRUE(SplitLines("").empty());
}

struct ResponseCase {
    const char* name;
    const char* body;
    UpdateResponse expected;
};

class UpdateResponseTest : public ::testing::TestWithParam<ResponseCase> {};

// Expected values are version, link and date, in that order, with "" for a key that was not
// accepted.
TEST_P(UpdateResponseTest, TakesKeysAsTheAnswerGivesThem) {
    EXPECT_EQ(ParseUpdateResponse(GetParam().body), GetParam().expected);
}

// Keys match only in lower case. A line counts only if it splits into exactly two pieces with a
// non-empty key and value, so a link holding '=' or an empty value is skipped and an earlier
// accepted value stays. Among accepted lines the last one wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateResponseTest,
    ::testing::Values(
        ResponseCase{"AllKeys",
                     "version=1.0.4.0\r\nlink=http://x.example/m.zip\r\ndate=01.02.2024\r\n",
                     {"1.0.4.0", "http://x.example/m.zip", "01.02.2024"}},
        ResponseCase{"LoneCrAndLf", "version=1.0.4.0\rlink=http://a\ndate=d", {"1.0.4.0", "http://a", "d"}},
        ResponseCase{
            "BlanksAroundKeyAndValue", "  version  =  1.0.4.0  \n\tlink\t=\thttp://a\t", {"1.0.4.0", "http://a", ""}},
        ResponseCase{"CapitalKeyIgnored", "Version=9.9.9.9\nLINK=http://a", {"", "", ""}},
        ResponseCase{"LastOccurrenceWins",
                     "version=1.0.4.0\nversion=1.0.5.0\nlink=http://a\nlink=http://b",
                     {"1.0.5.0", "http://b", ""}},
        ResponseCase{"LinkWithEqualsIgnored", "version=1.0.4.0\nlink=http://a/get?f=1", {"1.0.4.0", "", ""}},
        ResponseCase{
            "EarlierLinkKeptWhenALaterOneIsIgnored", "link=http://a\nlink=http://b/?f=1", {"", "http://a", ""}},
        ResponseCase{"EmptyValueIgnored", "version=1.0.4.0\nversion=", {"1.0.4.0", "", ""}},
        ResponseCase{"OtherLinesIgnored", "<html>\nhello\n=1\nversion\nfoo=bar\nversion=2.0.0.0", {"2.0.0.0", "", ""}},
        ResponseCase{"Empty", "", {"", "", ""}}),
    [](const auto& testCase) { return testCase.param.name; });

struct CompareCase {
    const char* own;
    const char* offered;
    bool newer;
};

class VersionCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(VersionCompareTest, ComparesFourWholeNumbers) {
    // The message shows both versions, so a failing case names itself.
    EXPECT_EQ(IsNewerVersion(GetParam().own, GetParam().offered), GetParam().newer)
        << GetParam().own << " -> " << GetParam().offered;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VersionCompareTest,
    ::testing::Values(CompareCase{"1.0.3.0", "1.0.4.0", true}, CompareCase{"1.0.3.0", "1.0.3.0", false},
                      CompareCase{"1.0.3.0", "1.0.2.9", false}, CompareCase{"1.0.3.0", "2.0.0.0", true},
                      CompareCase{"1.0.3.0", "1.1.0.0", true}, CompareCase{"1.0.3.0", "1.0.3.1", true},
                      CompareCase{"1.2.0.0", "1.10.0.0", true}, CompareCase{"1.10.0.0", "1.2.0.0", false},
                      CompareCase{"1.0.9.0", "1.0.10.0", true}, CompareCase{"2.0.0.0", "1.99.99.99", false},
                      CompareCase{"1.0.0.0", "01.000.0.00", false}, CompareCase{"1.0.0.0", " 1 . 0 . 0 . 1 ", true},
                      CompareCase{"1.0.0.0", "99999999999999999999.0.0.0", true},
                      CompareCase{"99999999999999999999.0.0.0", "99999999999999999998.0.0.0", false},
                      CompareCase{"1.0.0.0", "1.0.0.1.", true},  // the trailing dot gives no fifth piece
                      // Not four non-negative whole numbers: never newer.
                      CompareCase{"1.0.3.0", "1.0.4", false}, CompareCase{"1.0.3.0", "1.0.4.0.0", false},
                      CompareCase{"1.0.3.0", "1.0.4.", false}, CompareCase{"1.0.3.0", "2..0.0", false},
                      CompareCase{"1.0.3.0", "2.0.0.-1", false}, CompareCase{"1.0.3.0", "+2.0.0.0", false},
                      CompareCase{"1.0.3.0", "2.0.0.0a", false}, CompareCase{"1.0.3.0", "2,0.0.0", false},
                      CompareCase{"1.0.3.0", "", false}, CompareCase{"", "2.0.0.0", false},
                      CompareCase{"1.0.3", "2.0.0.0", false}));

struct LinkCase {
    const char* link;
    bool openable;
};

class OpenableLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(OpenableLinkTest, OnlyWebAddresses) {
    // The message shows the link, so a failing case names itself.
    EXPECT_EQ(IsOpenableLink(GetParam().link), GetParam().openable) << GetParam().link;
}

// Accepted are only http and https, in any letter case, with a non-empty host. Refused are other
// schemes, bare paths, an empty or port-only host, a missing "//", anything before an '@' in the
// host part, and a space anywhere.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenableLinkTest,
    ::testing::Values(LinkCase{"http://marlox.example.org/download/marlox.zip", true},
                      LinkCase{"https://marlox.example.org/", true}, LinkCase{"HTTPS://marlox.example.org", true},
                      LinkCase{"http://127.0.0.1:8080/m.zip", true},
                      LinkCase{"file:///C:/Windows/system32/calc.exe", false},
                      LinkCase{"C:\\Windows\\system32\\calc.exe", false}, LinkCase{"calc.exe", false},
                      LinkCase{"javascript:alert(1)", false}, LinkCase{"ftp://x.example/m.zip", false},
                      LinkCase{"mailto:a@b.example", false}, LinkCase{"http://", false},
                      LinkCase{"http:///path", false}, LinkCase{"http://:80/", false},
                      LinkCase{"http//x.example", false}, LinkCase{"http://good.example@evil.example/", false},
                      LinkCase{"http://x.example/a b", false}, LinkCase{"", false}));

struct NoticeCase {
    const char* name;
    const char* own;
    const char* body;
    std::optional<UpdateNotice> notice;
};

class UpdateNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(UpdateNoticeTest, AnnouncesOnlyANewerVersion) {
    // The notice holds the version and the link. It is absent unless the answer's version is newer
    // than the own version. A link rejected by parsing or by IsOpenableLink leaves an empty link
    // in the notice but does not drop the notice.
    EXPECT_EQ(DecideUpdateNotice(GetParam().own, GetParam().body), GetParam().notice);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateNoticeTest,
    ::testing::Values(NoticeCase{"Newer", "1.0.3.0", "version=1.0.4.0\r\nlink=http://x.example/m.zip\r\n",
                                 UpdateNotice{"1.0.4.0", "http://x.example/m.zip"}},
                      NoticeCase{"Equal", "1.0.3.0", "version=1.0.3.0\r\nlink=http://x.example/m.zip", std::nullopt},
                      NoticeCase{"Older", "1.0.3.0", "version=1.0.2.9", std::nullopt},
                      NoticeCase{"TenAfterTwo", "1.2.0.0", "version=1.10.0.0", UpdateNotice{"1.10.0.0", ""}},
                      NoticeCase{"ThreeNumbers", "1.0.3.0", "version=1.0.4", std::nullopt},
                      NoticeCase{"FiveNumbers", "1.0.3.0", "version=1.0.4.0.0", std::nullopt},
                      NoticeCase{"CapitalKey", "1.0.3.0", "Version=2.0.0.0", std::nullopt},
                      NoticeCase{"Blanks", "1.0.3.0", "  version = 2.0.0.0 \n link =  https://x.example/ ",
                                 UpdateNotice{"2.0.0.0", "https://x.example/"}},
                      NoticeCase{"LinkWithEquals", "1.0.3.0", "version=2.0.0.0\nlink=http://x.example/?f=m.zip",
                                 UpdateNotice{"2.0.0.0", ""}},
                      NoticeCase{"LinkNotWeb", "1.0.3.0", "version=2.0.0.0\nlink=file:///C:/evil.exe",
                                 UpdateNotice{"2.0.0.0", ""}},
                      NoticeCase{"NoVersion", "1.0.3.0", "link=http://x.example/", std::nullopt},
                      NoticeCase{"OwnVersionMissing", "", "version=2.0.0.0", std::nullopt}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(UpdateQueryTest, CarriesCodeAndOwnVersion) {
    // The own version is percent-encoded in the query, so it cannot add parameters: space becomes
    // %20, '&' %26 and '=' %3D. An empty version still sends "v=", and the code MX is fixed.
    EXPECT_EQ(UpdateQuery("1.0.0.0"), "/programs/update.php?code=MX&v=1.0.0.0");
    EXPECT_EQ(UpdateQuery(""), "/programs/update.php?code=MX&v=");
    EXPECT_EQ(UpdateQuery("1.0 beta&x=1"), "/programs/update.php?code=MX&v=1.0%20beta%26x%3D1");
    EXPECT_EQ(UpdateNoticeText("1.0.4.0"), "Доступна новая версия 1.0.4.0");
}

}  // namespace
}  // namespace marlox
