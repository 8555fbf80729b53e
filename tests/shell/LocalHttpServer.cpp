#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace marlox::test {

LocalHttpServer::LocalHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
}

void LocalHttpServer::AnswerWith(const QByteArray& status, const QList<QByteArray>& headers, const QByteArray& body) {
    QByteArray bytes = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray& header : headers) bytes += header + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    AnswerRaw(bytes);
}

QString LocalHttpServer::Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

void LocalHttpServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++openConnections_;
        // Little held by the system on the server's side, so what counts as
        // sent is close to what the client took in.
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this](qint64 bytes) { bytesSent_ += bytes; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            --openConnections_;
            received_.remove(socket);
            socket->deleteLater();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            QByteArray& received = received_[socket];
            received += socket->readAll();
            const qsizetype end = received.indexOf("\r\n\r\n");
            if (end < 0) return;
            requests_.append(received.left(end + 4));
            received.clear();
            if (answer_) Answer(socket);
        });
    }
}

void LocalHttpServer::Answer(QTcpSocket* socket) {
    if (pace_ != Pace::Slowly) {
        socket->write(*answer_);
        // Stops once the client has taken nothing for a while.
        while (pace_ == Pace::FullSpeed && socket->bytesToWrite() > 0 && socket->waitForBytesWritten(200)) {
        }
        socket->disconnectFromHost();
        return;
    }
    // Driven by the event loop the client shares, so the test stays live
    // between bytes. The timer goes with the socket when the client hangs up.
    auto* timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, bytes = *answer_, next = qsizetype{0}]() mutable {
        socket->write(bytes.mid(next++, 1));
        if (next < bytes.size()) return;
        timer->stop();
        socket->disconnectFromHost();
    });
    timer->start(pause_);
}

}  // namespace marlox::test
