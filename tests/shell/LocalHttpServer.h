#pragma once
// A one-answer HTTP server on 127.0.0.1 for the update client's tests: it
// records each request and answers every one with the same raw bytes, or
// never answers at all.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <optional>

class QTcpSocket;

namespace marlox::test {

class LocalHttpServer {
public:
    LocalHttpServer();

    // Status line, headers (Content-Length added) and body.
    void AnswerWith(const QByteArray& status, const QList<QByteArray>& headers, const QByteArray& body);
    // Everything after the request, as sent; the connection closes after it.
    void AnswerRaw(const QByteArray& bytes) { answer_ = bytes; }
    // Accepts the connection and reads the request, then stays silent.
    void NeverAnswer() { answer_.reset(); }

    // "http://127.0.0.1:<port>"
    QString Host() const;
    const QList<QByteArray>& Requests() const { return requests_; }

private:
    void Accept();

    std::optional<QByteArray> answer_;
    QList<QByteArray> requests_;
    QHash<QTcpSocket*, QByteArray> received_;  // requests still arriving
    // Last, so its sockets close while the members their handlers use exist.
    QTcpServer server_;
};

}  // namespace marlox::test
