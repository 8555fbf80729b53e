#pragma once
// The update check over Qt Network: one GET to the update endpoint, answered
// asynchronously, so the window is shown at once and the notice follows when
// (and if) the answer arrives.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace marlox {

class UpdateClient : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Newer,     // updateAvailable was emitted
        NotNewer,  // the answer offers nothing newer, or no usable version
        Failed,    // no answer: transport error, time-out, non-2xx, too large, undecodable
    };
    Q_ENUM(Outcome)

    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    // `host` is scheme, host and port, such as "http://127.0.0.1:8080"; by
    // default the one the program was built with.
    explicit UpdateClient(QObject* parent = nullptr);
    explicit UpdateClient(QString host, QObject* parent = nullptr);
    ~UpdateClient() override;

    // The whole check, from sending to the last byte, ends after this long.
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
    std::chrono::milliseconds timeout() const { return timeout_; }

    QUrl requestUrl(const QString& ownVersion) const;
    static QByteArray userAgent();

    // Starts the check and returns at once. A check already under way is
    // abandoned. Every failure ends quietly in finished(Failed).
    void CheckUpdate(const QString& ownVersion);
    bool isRunning() const { return reply_ != nullptr; }
    // Why the last check failed, for a log or a test; empty unless Failed.
    QString lastError() const { return lastError_; }

signals:
    // A newer version is offered. `link` is an http(s) address or empty.
    void updateAvailable(const QString& newVersion, const QString& link);
    // The check is over, whatever came of it.
    void finished(marlox::UpdateClient::Outcome outcome);

private:
    void readSome();
    void replyFinished();
    void timedOut();
    void fail(const QString& reason);
    void finish(Outcome outcome);

    QString host_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
    QNetworkAccessManager* network_ = nullptr;
    QTimer* deadline_ = nullptr;
    QNetworkReply* reply_ = nullptr;  // the request under way, a child of this
    QString ownVersion_;
    QByteArray body_;
    QString lastError_;
};

}  // namespace marlox
