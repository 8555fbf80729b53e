#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace marlox::test {

LocalHttpServer::LocalHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { Accept(); });
}

void LocalHttpServer::AnswerWith(const QByteArray& status, const QList<QByteArray>& headers, const QByteArray& body) {
    QByteArray bytes = "HTTP/1.1 " + status + "\r\n";
    for (const QByteArray& header : headers) bytes += header + "\r\n";
    bytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    answer_ = bytes;
}

QString LocalHttpServer::Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

void LocalHttpServer::Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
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
            if (!answer_) return;
            socket->write(*answer_);
            socket->disconnectFromHost();
        });
    }
}

}  // namespace marlox::test
