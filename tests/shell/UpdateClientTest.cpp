// The update check against an HTTP server of the test's own on 127.0.0.1.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "LocalHttpServer.h"
#include "shell/qt/ResponseText.h"
#include "shell/qt/UpdateClient.h"

namespace marlox {
namespace {

using test::LocalHttpServer;
using namespace std::chrono_literals;

constexpr int kWaitMs = 10000;
// Header line sent with most answers, declaring UTF-8 text.
const QByteArray kPlainText = "Content-Type: text/plain; charset=utf-8";

struct CheckResult {
    // Defaults are those of a check that never finished: outcome Failed, no notice and no error
    // text.
    UpdateClient::Outcome outcome = UpdateClient::Outcome::Failed;
    int notices = 0;
    QString version;
    QString link;
    QString error;
    int ticksWhileRunning = 0;  // of a timer standing for the window
};

// One whole check of `ownVersion` against `server`.
CheckResult Check(LocalHttpServer& server, const QString& ownVersion, std::chrono::milliseconds timeout = 10s) {
    // The client takes the server's base address, and the timeout is set before the check starts.
    UpdateClient client(server.Host());
    client.setTimeout(timeout);
    QSignalSpy notices(&client, &UpdateClient::updateAvailable);
    QSignalSpy finished(&client, &UpdateClient::finished);
    CheckResult result;
    QTimer window;
    // A tick counts only while the client reports running. A positive count proves the event loop
    // ran during the check, so CheckUpdate did not block it.
    QObject::connect(&window, &QTimer::timeout, [&] { result.ticksWhileRunning += client.isRunning() ? 1 : 0; });
    window.start(10ms);
    client.CheckUpdate(ownVersion);
    // The window goes on at once, whatever the server does.
    EXPECT_TRUE(client.isRunning());
    EXPECT_TRUE(finished.isEmpty());
    // qWaitFor spins the event loop, which both the client's network work and the timer need to
    // make progress.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.count() > 0; }, kWaitMs));
    // If finished never came, the default Failed result goes back after the failed expectation
    // above.
    if (finished.isEmpty()) return result;
    EXPECT_EQ(finished.count(), 1);
    // finished carries the outcome as its first argument. updateAvailable carries the version and
    // then the link.
    result.outcome = finished.first().first().value<UpdateClient::Outcome>();
    result.notices = static_cast<int>(notices.count());
    if (!notices.isEmpty()) {
        result.version = notices.first().at(0).toString();
        result.link = notices.first().at(1).toString();
    }
    result.error = client.lastError();
    return result;
}

struct AnswerCase {
    const char* name;
    const char* ownVersion;
    QByteArray body;
    UpdateClient::Outcome outcome;
    const char* version;  // of the notice, when there is one
    const char* link;
};

class UpdateAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(UpdateAnswerTest, NoticeOnlyForANewerVersion) {
    const AnswerCase& c = GetParam();
    LocalHttpServer server;
    server.AnswerWith("200 OK", {kPlainText}, c.body);
    const CheckResult result = Check(server, QString::fromLatin1(c.ownVersion));
    EXPECT_EQ(result.outcome, c.outcome) << result.error.toStdString();
    // Only Newer must come with exactly one notice. NotNewer means the answer was read and was not
    // newer, which is distinct from Failed.
    const bool newer = c.outcome == UpdateClient::Outcome::Newer;
    EXPECT_EQ(result.notices, newer ? 1 : 0);
    if (newer) {
        EXPECT_EQ(result.version, QString::fromLatin1(c.version));
        EXPECT_EQ(result.link, QString::fromLatin1(c.link));
    }
}

using enum UpdateClient::Outcome;

// An HTML page, a capital key or a missing own version still end as NotNewer, not Failed, because
// the transfer itself worked.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateAnswerTest,
    ::testing::Values(
        AnswerCase{"Newer", "1.0.3.0", "version=1.0.4.0\r\nlink=http://x.example/m.zip\r\ndate=01.02.2024\r\n", Newer,
                   "1.0.4.0", "http://x.example/m.zip"},
        AnswerCase{"Equal", "1.0.3.0", "version=1.0.3.0\r\nlink=http://x.example/m.zip\r\n", NotNewer, "", ""},
        AnswerCase{"Older", "1.0.3.0", "version=1.0.2.9\r\nlink=http://x.example/m.zip\r\n", NotNewer, "", ""},
        AnswerCase{"TenAfterTwo", "1.2.0.0", "version=1.10.0.0\nlink=https://x.example/\n", Newer, "1.10.0.0",
                   "https://x.example/"},
        AnswerCase{"ThreeNumbers", "1.0.3.0", "version=1.0.4\r\n", NotNewer, "", ""},
        AnswerCase{"FiveNumbers", "1.0.3.0", "version=1.0.4.0.1\r\n", NotNewer, "", ""},
        AnswerCase{"CapitalKey", "1.0.3.0", "Version=2.0.0.0\r\nlink=http://x.example/\r\n", NotNewer, "", ""},
        AnswerCase{"Blanks", "1.0.3.0", "  version =\t2.0.0.0  \r  link = http://x.example/m.zip \r", Newer, "2.0.0.0",
                   "http://x.example/m.zip"},
        AnswerCase{"LinkWithEquals", "1.0.3.0", "version=2.0.0.0\nlink=http://x.example/get?file=m.zip\n", Newer,
                   "2.0.0.0", ""},
        AnswerCase{"LinkNotWeb", "1.0.3.0", "version=2.0.0.0\nlink=file:///C:/Windows/system32/calc.exe\n", Newer,
                   "2.0.0.0", ""},
        AnswerCase{"NotAnAnswer", "1.0.3.0", "<html><body>Not here</body></html>", NotNewer, "", ""},
        AnswerCase{"NoOwnVersion", "", "version=2.0.0.0\n", NotNewer, "", ""}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(UpdateClientTest, SendsTheQueryWithBrowserHeadersAndNoRedirects) {
    LocalHttpServer server;
    server.AnswerWith("200 OK", {kPlainText}, "version=1.0.0.0\r\n");
    EXPECT_EQ(Check(server, "1.0.3.0").outcome, NotNewer);
    ASSERT_EQ(server.Requests().size(), 1);
    const QByteArray request = server.Requests().first();
    // The request line must carry the query path exactly as UpdateQuery builds it. The headers
    // must carry a browser-style Accept and User-Agent, and a Host with the server's port.
    EXPECT_TRUE(request.startsWith("GET /programs/update.php?code=MX&v=1.0.3.0 HTTP/1.1\r\n")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"))
        << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nUser-Agent: Mozilla/5.0 (")) << request.toStdString();
    EXPECT_TRUE(request.contains("\r\nHost: 127.0.0.1:")) << request.toStdString();
}

struct FailureCase {
    const char* name;
    QByteArray status;
    QList<QByteArray> headers;
    QByteArray body;
    const char* reason;  // part of lastError()
};

class UpdateFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UpdateFailureTest, EndsQuietlyWithoutNotice) {
    const FailureCase& c = GetParam();
    LocalHttpServer server;
    server.AnswerWith(c.status, c.headers, c.body);
    const CheckResult result = Check(server, "1.0.3.0");
    // Each case ends Failed with no notice, even though most bodies would announce 9.0.0.0. No
    // body is taken from an error, a redirect or an oversized answer.
    EXPECT_EQ(result.outcome, Failed);
    EXPECT_EQ(result.notices, 0);
    EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.reason))) << result.error.toStdString();
    // A redirect is not followed: the server is asked once.
    EXPECT_EQ(server.Requests().size(), 1);
}

const QByteArray kNewer = "version=9.0.0.0\r\nlink=http://x.example/\r\n";

// The reason is matched as a substring of lastError: the status code for redirects and 304, the
// status text for 404 and 500. TooLarge sends kNewer plus 65536 blanks, which passes the
// 65536-byte limit by the length of kNewer.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateFailureTest,
    ::testing::Values(
        FailureCase{"Found302", "302 Found", {kPlainText, "Location: /programs/update.php?code=MX&v=0"}, kNewer, "302"},
        FailureCase{"Moved301", "301 Moved Permanently", {"Location: http://127.0.0.1:1/"}, kNewer, "301"},
        FailureCase{"NotFound404", "404 Not Found", {kPlainText}, kNewer, "Not Found"},
        FailureCase{"ServerError500", "500 Internal Server Error", {kPlainText}, kNewer, "Internal Server Error"},
        FailureCase{"Informational", "304 Not Modified", {kPlainText}, "", "304"},
        FailureCase{"TooLarge", "200 OK", {kPlainText}, kNewer + QByteArray(64 * 1024, ' '), "larger than 65536 bytes"},
        FailureCase{"UnknownCharset",
                    "200 OK",
                    {"Content-Type: text/plain; charset=x-no-such-charset"},
                    kNewer,
                    "character set"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(UpdateClientTest, BodyOfExactlyTheLimitIsRead) {
    LocalHttpServer server;
    QByteArray body = kNewer;
    // The blanks bring the body to exactly 65536 bytes: 64 * 1024 minus the size of kNewer. The
    // limit is inclusive, so this must still give Newer.
    body += QByteArray(64 * 1024 - body.size(), ' ');
    server.AnswerWith("200 OK", {kPlainText}, body);
    EXPECT_EQ(Check(server, "1.0.3.0").outcome, Newer);
}

TEST(UpdateClientTest, TooLargeBodyWithoutLengthIsRefused) {
    LocalHttpServer server;
    // Without Content-Length the size is known only while reading, so the limit must hold on the
    // bytes as they arrive. The 70 * 1024 = 71680 bytes of padding pass 65536.
    server.AnswerRaw("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n" + kNewer +
                     QByteArray(70 * 1024, ' '));
    const CheckResult result = Check(server, "1.0.3.0");
    EXPECT_EQ(result.outcome, Failed);
    EXPECT_EQ(result.notices, 0);
}

// The server hangs up before its answer is whole. What arrived is never taken
// for the answer, even where it reads as a complete one.
struct CutShortCase {
    const char* name;
    QByteArray bytes;
};

class UpdateCutShortTest : public ::testing::TestWithParam<CutShortCase> {};

TEST_P(UpdateCutShortTest, EndsQuietlyWithoutNotice) {
    LocalHttpServer server;
    server.AnswerRaw(GetParam().bytes);
    const CheckResult result = Check(server, "1.0.3.0");
    EXPECT_EQ(result.outcome, Failed);
    EXPECT_EQ(result.notices, 0);
    EXPECT_FALSE(result.error.isEmpty());
}

const QByteArray kHeadOk = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n";

// NotAByte closes at once, and InTheHeaders stops inside a header name. BodyShorterThanItsLength
// promises 1000 bytes but sends only kNewer. WithoutTheLastChunk sends one chunk but never the
// closing zero-size chunk, so the body reads whole while the message is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateCutShortTest,
    ::testing::Values(CutShortCase{"NotAByte", ""}, CutShortCase{"InTheHeaders", "HTTP/1.1 200 OK\r\nContent-Le"},
                      CutShortCase{"BodyShorterThanItsLength", kHeadOk + "Content-Length: 1000\r\n\r\n" + kNewer},
                      CutShortCase{"WithoutTheLastChunk", kHeadOk + "Transfer-Encoding: chunked\r\n\r\n" +
                                                              QByteArray::number(kNewer.size(), 16) + "\r\n" + kNewer +
                                                              "\r\n"}),
    [](const auto& testCase) { return testCase.param.name; });

// An answer trickling in a byte at a time counts if it is whole before the
// deadline; otherwise the client hangs up mid-answer.
struct SlowCase {
    const char* name;
    std::chrono::milliseconds timeout;
    UpdateClient::Outcome outcome;
    const char* reason;  // part of lastError() when the check fails
};

class UpdateSlowAnswerTest : public ::testing::TestWithParam<SlowCase> {};

TEST_P(UpdateSlowAnswerTest, CountsOnlyIfWholeBeforeTheDeadline) {
    const SlowCase& c = GetParam();
    const QByteArray body = "version=9.0.0.0\n";
    const QByteArray answer =
        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    LocalHttpServer server;
    // The 55-byte answer (17 for the status line, 20 for the length header, 2 for the blank line
    // and 16 for the body) arrives with 20 ms between bytes, about 1.1 s in all. That fits a 10 s
    // deadline, but not 300 ms, although no single pause reaches 300 ms.
    server.AnswerSlowly(answer, 20ms);
    const CheckResult result = Check(server, "1.0.3.0", c.timeout);
    EXPECT_EQ(result.outcome, c.outcome) << result.error.toStdString();
    EXPECT_GT(result.ticksWhileRunning, 0);
    // Waiting until the server sees the connection closed makes BytesSent final before it is
    // compared.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.OpenConnections() == 0; }, kWaitMs));
    if (c.outcome == Newer) {
        EXPECT_EQ(result.notices, 1);
        EXPECT_EQ(result.version, "9.0.0.0");
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(server.BytesSent(), answer.size());
    } else {
        EXPECT_EQ(result.notices, 0);
        EXPECT_TRUE(result.error.contains(QString::fromLatin1(c.reason))) << result.error.toStdString();
        // A timed-out check must hang up mid-answer, so fewer than all 55 bytes were sent.
        EXPECT_LT(server.BytesSent(), answer.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateSlowAnswerTest,
                         ::testing::Values(SlowCase{"WholeBeforeTheDeadline", 10s, Newer, nullptr},
                                           SlowCase{"DeadlineMidAnswer", 300ms, Failed, "no answer within 300 ms"}),
                         [](const auto& testCase) { return testCase.param.name; });

// Ten megabytes after the headers, a notice at their start: refused, and not
// taken in to the end.
constexpr qsizetype kHugeBody = 10 * 1024 * 1024;

struct HugeCase {
    const char* name;
    QByteArray head;
};

class UpdateHugeAnswerTest : public ::testing::TestWithParam<HugeCase> {};

TEST_P(UpdateHugeAnswerTest, HangsUpBeforeTheEnd) {
    const HugeCase& c = GetParam();
    QByteArray answer = c.head + kNewer;
    // resize pads with blanks after kNewer, so the body after the head is exactly kHugeBody bytes
    // with the notice at its start.
    answer.resize(c.head.size() + kHugeBody, ' ');
    LocalHttpServer server;
    server.AnswerAtFullSpeed(answer);
    const CheckResult result = Check(server, "1.0.3.0");
    EXPECT_EQ(result.outcome, Failed);
    EXPECT_EQ(result.notices, 0);
    EXPECT_TRUE(result.error.contains("larger than 65536 bytes")) << result.error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.OpenConnections() == 0; }, kWaitMs));
    // A client that took everything in would have let the server finish.
    EXPECT_LT(server.BytesSent(), answer.size());
}

// WithLength announces the size up front. UntilClosed gives none, so the limit must be enforced
// while reading.
INSTANTIATE_TEST_SUITE_P(Cases, UpdateHugeAnswerTest,
                         ::testing::Values(HugeCase{"WithLength", kHeadOk + "Content-Length: " +
                                                                      QByteArray::number(kHugeBody) + "\r\n\r\n"},
                                           HugeCase{"UntilClosed", kHeadOk + "Connection: close\r\n\r\n"}),
                         [](const auto& testCase) { return testCase.param.name; });

// Written out instead of using Check, so it can check the timeout text and that isRunning is false
// after finished. The server takes the request and never replies.
TEST(UpdateClientTest, ServerThatNeverAnswersTimesOut) {
    LocalHttpServer server;
    server.NeverAnswer();
    UpdateClient client(server.Host());
    client.setTimeout(300ms);
    QSignalSpy finished(&client, &UpdateClient::finished);
    QSignalSpy notices(&client, &UpdateClient::updateAvailable);
    client.CheckUpdate("1.0.3.0");
    // The call returns at once: the window goes on while the server is silent.
    EXPECT_TRUE(client.isRunning());
    EXPECT_TRUE(finished.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    EXPECT_EQ(finished.first().first().value<UpdateClient::Outcome>(), Failed);
    EXPECT_TRUE(client.lastError().contains("300 ms")) << client.lastError().toStdString();
    EXPECT_EQ(notices.count(), 0);
    // The request did reach the server, so the failure comes from the timeout and not from
    // connecting.
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_FALSE(client.isRunning());
}

TEST(UpdateClientTest, NoServerListeningFails) {
    QTcpServer closed;
    // Port 0 takes a free port from the system. Closing the server leaves nothing listening there,
    // so the connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    UpdateClient client(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QSignalSpy finished(&client, &UpdateClient::finished);
    client.CheckUpdate("1.0.3.0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !finished.isEmpty(); }, kWaitMs));
    EXPECT_EQ(finished.first().first().value<UpdateClient::Outcome>(), Failed);
}

TEST(UpdateClientTest, Windows1251BodyIsDecodedByItsCharset) {
    // "заметка=Новая версия" in windows-1251, then the answer's lines.
    const QByteArray body =
        "\xE7\xE0\xEC\xE5\xF2\xEA\xE0=\xCD\xEE\xE2\xE0\xFF \xE2\xE5\xF0\xF1\xE8\xFF\r\n"
        "version=1.0.4.0\r\nlink=http://x.example/\r\n";

    // The charset is read from the quoted parameter. DecodeResponseBody gives UTF-8 text, or
    // nullopt when the charset is unknown.
    const std::optional<std::string> text = DecodeResponseBody(body, "text/plain; charset=\"windows-1251\"");
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, "заметка=Новая версия\r\nversion=1.0.4.0\r\nlink=http://x.example/\r\n");

    LocalHttpServer server;
    server.AnswerWith("200 OK", {"Content-Type: text/plain; charset=windows-1251"}, body);
    const CheckResult result = Check(server, "1.0.3.0");
    EXPECT_EQ(result.outcome, Newer);
    EXPECT_EQ(result.version, "1.0.4.0");
}

TEST(UpdateClientTest, Utf16BodyIsReadOnlyThroughItsCharset) {
    QStringEncoder utf16("UTF-16LE");
    // UTF-16LE puts a zero byte after each ASCII letter, so the keys are found only after decoding
    // with the declared charset.
    const QByteArray body = utf16(QStringLiteral("version=1.0.4.0\r\nlink=http://x.example/\r\n"));
    LocalHttpServer server;
    server.AnswerWith("200 OK", {"Content-Type: text/plain; charset=UTF-16LE"}, body);
    EXPECT_EQ(Check(server, "1.0.3.0").outcome, Newer);
}

TEST(ResponseTextTest, CharsetParameterIsFoundWhereverItStands) {
    EXPECT_EQ(DeclaredCharset("text/plain; charset=windows-1251"), "windows-1251");
    // The parameter name matches in any case. Blanks around '=' and surrounding quotes are
    // dropped, and other parameters before or after are skipped.
    EXPECT_EQ(DeclaredCharset("text/html;CHARSET=\"UTF-8\"; q=1"), "UTF-8");
    EXPECT_EQ(DeclaredCharset("text/html; format=flowed ; Charset = koi8-r"), "koi8-r");
    EXPECT_EQ(DeclaredCharset("text/plain"), "");
    EXPECT_EQ(DeclaredCharset(""), "");
    // Without a declared charset the body is UTF-8.
    EXPECT_EQ(DecodeResponseBody("version=1\xD0\x96", "text/plain"), std::optional<std::string>("version=1Ж"));
    // An unknown charset gives nullopt rather than a guess, which matches the "character set"
    // failure case above.
    EXPECT_EQ(DecodeResponseBody("x", "text/plain; charset=no-such-thing"), std::nullopt);
}

TEST(UpdateClientTest, RequestGoesToTheConfiguredHost) {
    UpdateClient client(QStringLiteral("http://127.0.0.1:8080/"));
    // A trailing slash on the host does not double the slash before the query path. The default
    // timeout is 10 s.
    EXPECT_EQ(client.requestUrl("1.0.0.0").toString(),
              QStringLiteral("http://127.0.0.1:8080/programs/update.php?code=MX&v=1.0.0.0"));
    EXPECT_EQ(client.timeout(), 10s);
}

}  // namespace
}  // namespace marlox
