// The update notice in status panel 2, against an update endpoint this test
// serves on 127.0.0.1.
#include <QDesktopServices>
#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include "GuiTestSupport.h"
#include "shell/qt/UpdateClient.h"
#include "uMain.h"

namespace marlox::guitest {

namespace {

// Answers every request with `body`, or never answers when `body` is null.
class UpdateEndpoint : public QObject {
    Q_OBJECT
public:
    // accept takes the incoming connections, and each socket's readyRead feeds answer.
    explicit UpdateEndpoint(const char* body) : body_(body) {
        connect(&server_, &QTcpServer::newConnection, this, &UpdateEndpoint::accept);
    }
    bool listen() { return server_.listen(QHostAddress::LocalHost); }
    // listen picks any free port, so host is meaningful only after listen has succeeded.
    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    int connections() const { return connections_; }
    QByteArray requestLine() const { return requestLine_; }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++connections_;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        }
    }
    void answer(QTcpSocket* socket) {
        // Data from every socket goes into one request_ buffer, so one request is expected at a
        // time; it is complete once the blank line ending the HTTP headers has arrived.
        request_ += socket->readAll();
        // With a null body the request is read but never answered, which keeps the client waiting.
        if (!request_.contains("\r\n\r\n") || body_ == nullptr) return;
        // The request line up to its first CRLF is kept for the test to compare.
        requestLine_ = request_.left(request_.indexOf("\r\n"));
        const QByteArray body(body_);
        // Content-Length and Connection: close mark where the reply ends, and disconnectFromHost
        // closes only after the written data has gone.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    const char* body_;
    QByteArray request_;
    QByteArray requestLine_;
    int connections_ = 0;
};

// Stands in for the browser.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    // setUrlHandler calls this slot by name in place of a browser, so it must stay a slot.
    void open(const QUrl& url) { urls.append(url); }
};

}  // namespace

class UpdateNoticeTest : public QObject {
    Q_OBJECT
private slots:
    void newerVersionIsAnnouncedAndItsLinkOpens() {
        UpdateEndpoint endpoint("date=01.02.2026\r\nversion=1.0.4.0\r\nlink=http://127.0.0.1/marlox-setup.exe\r\n");
        QVERIFY(endpoint.listen());
        AppDataFolder appData;
        Window window(endpoint.host());
        auto* notice = Find<QToolButton>(window.main.get(), "StatusBar1Panel2");
        QVERIFY(ShowWindow(*window.main));

        QTRY_VERIFY(notice->isVisible());
        QCOMPARE(notice->text(), QStringLiteral("Доступна новая версия 1.0.4.0"));
        QVERIFY(!notice->icon().isNull());
        QCOMPARE(endpoint.requestLine(), QByteArray("GET /programs/update.php?code=MX&v=1.0.0.0 HTTP/1.1"));

        OpenedLinks browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "open");
        notice->click();
        // The handler is removed right after the click, so the link counts only if the click opens
        // it at once.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QCOMPARE(browser.urls, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/marlox-setup.exe"))});
    }

    void sameVersionShowsNothing() {
        UpdateEndpoint endpoint("version=1.0.0.0\r\nlink=http://127.0.0.1/x\r\n");
        QVERIFY(endpoint.listen());
        AppDataFolder appData;
        Window window(endpoint.host());
        // The window starts the request by itself; waiting for one finished signal proves the
        // answer was handled before the test checks that the notice stayed hidden.
        QSignalSpy finished(window.main->updateClient(), &UpdateClient::finished);
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(Find<QWidget>(window.main.get(), "StatusBar1Panel2")->isHidden());
    }

    void windowIsShownBeforeTheAnswer() {
        UpdateEndpoint endpoint(nullptr);
        QVERIFY(endpoint.listen());
        AppDataFolder appData;
        Window window(endpoint.host());
        QVERIFY(ShowWindow(*window.main));
        // The endpoint never answers, so the client is still running while the window is already
        // shown and the notice hidden.
        QTRY_COMPARE(endpoint.connections(), 1);
        QVERIFY(window.main->updateClient()->isRunning());
        QVERIFY(Find<QWidget>(window.main.get(), "StatusBar1Panel2")->isHidden());
    }
};

MARLOX_GUI_TEST(UpdateNoticeTest)

}  // namespace marlox::guitest

#include "UpdateNoticeTest.moc"
