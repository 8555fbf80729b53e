#pragma once
// A one-answer HTTP server on 127.0.0.1 for the update client's tests: it
// records each request and answers every one with the same raw bytes, at once,
// slowly or as fast as the client takes them, or never answers at all.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <chrono>
#include <optional>

class QTcpSocket;

namespace marlox::test {

class LocalHttpServer {
public:
    LocalHttpServer();

    // Status line, headers (Content-Length added) and body.
    void AnswerWith(const QByteArray& status, const QList<QByteArray>& headers, const QByteArray& body);
    // Everything after the request, as sent; the connection closes after it.
    // Empty bytes close the connection without a word.
    void AnswerRaw(const QByteArray& bytes) { Set(bytes, Pace::AtOnce); }
    // As AnswerRaw, but one byte at a time with `pause` before each.
    void AnswerSlowly(const QByteArray& bytes, std::chrono::milliseconds pause) { Set(bytes, Pace::Slowly, pause); }
    // As AnswerRaw, but the server writes on for as long as the client takes
    // bytes, before the event loop, and the client's handlers with it, run
    // again: a server elsewhere does not wait for them either.
    void AnswerAtFullSpeed(const QByteArray& bytes) { Set(bytes, Pace::FullSpeed); }
    // Accepts the connection and reads the request, then stays silent.
    void NeverAnswer() { answer_.reset(); }

    // "http://127.0.0.1:<port>"
    QString Host() const;
    const QList<QByteArray>& Requests() const { return requests_; }
    // Answer bytes the system took from the server, over all connections; a
    // client that hung up early leaves the rest unsent.
    qint64 BytesSent() const { return bytesSent_; }
    // Connections the server has not yet seen closed.
    int OpenConnections() const { return openConnections_; }

private:
    enum class Pace { AtOnce, Slowly, FullSpeed };

    void Set(const QByteArray& bytes, Pace pace, std::chrono::milliseconds pause = {}) {
        answer_ = bytes;
        pace_ = pace;
        pause_ = pause;
    }
    void Accept();
    void Answer(QTcpSocket* socket);

    std::optional<QByteArray> answer_;
    Pace pace_ = Pace::AtOnce;
    std::chrono::milliseconds pause_{};
    QList<QByteArray> requests_;
    QHash<QTcpSocket*, QByteArray> received_;  // requests still arriving
    qint64 bytesSent_ = 0;
    int openConnections_ = 0;
    // Last, so its sockets close while the members their handlers use exist.
    QTcpServer server_;
};

}  // namespace marlox::test
