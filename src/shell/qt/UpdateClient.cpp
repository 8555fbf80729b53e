/*
 * Runs one update check over Qt Network. CheckUpdate builds and sends the GET, readSome collects
 * the body under a size cap, and replyFinished checks the transfer error and HTTP status, decodes
 * the body and lets DecideUpdateNotice decide. Every ending goes through fail or finish, which
 * stop the deadline timer, detach and abort the reply and emit finished. A non-null reply_ marks a
 * check in progress, and the handlers do nothing when it is null, so signals that arrive after the
 * end are ignored.
 */
#include "shell/qt/UpdateClient.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "shell/UpdateCheck.h"
#include "shell/qt/ResponseText.h"

#ifndef MARLOX_UPDATE_HOST
#error "MARLOX_UPDATE_HOST must be defined by the build"
#endif
#ifndef MARLOX_VERSION
#error "MARLOX_VERSION must be defined by the build"
#endif

namespace marlox {

namespace {

constexpr qint64 kMaxBody = static_cast<qint64>(kMaxUpdateBodyBytes);

QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

UpdateClient::UpdateClient(QObject* parent) : UpdateClient(QStringLiteral(MARLOX_UPDATE_HOST), parent) {}

UpdateClient::UpdateClient(QString host, QObject* parent)
    : QObject(parent), host_(std::move(host)), network_(new QNetworkAccessManager(this)), deadline_(new QTimer(this)) {
    // The endpoint is asked directly, never through a proxy.
    network_->setProxy(QNetworkProxy::NoProxy);
    // Redirects are not followed: a 3xx answer stays as it is and then fails the 2xx status check
    // in replyFinished.
    network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, &UpdateClient::timedOut);
}

UpdateClient::~UpdateClient() {
    if (reply_) {
        // Disconnecting first keeps the finished signal that abort causes from reaching
        // replyFinished on an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

QByteArray UpdateClient::userAgent() {
    return QByteArrayLiteral("Mozilla/5.0 (compatible; Marlox/" MARLOX_VERSION ")");
}

QUrl UpdateClient::requestUrl(const QString& ownVersion) const {
    QString base = host_;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return QUrl(base + FromUtf8(UpdateQuery(ownVersion.toStdString())), QUrl::StrictMode);
}

void UpdateClient::CheckUpdate(const QString& ownVersion) {
    // The earlier check is dropped without emitting finished for it.
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
        reply_ = nullptr;
    }
    ownVersion_ = ownVersion;
    body_.clear();
    lastError_.clear();

    const QUrl url = requestUrl(ownVersion);
    // StrictMode parsing makes a malformed host string invalid, and any scheme other than http or
    // https is refused as well.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        // Reported from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this] { fail(QStringLiteral("invalid update address")); });
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", QByteArray(kUpdateAccept.data(), static_cast<qsizetype>(kUpdateAccept.size())));
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(static_cast<int>(timeout_.count()));

    reply_ = network_->get(request);
    // With this as its parent, a reply that has not yet been deleted goes away with the client.
    reply_->setParent(this);
    // Qt would otherwise read ahead of readSome without a limit, taking in a
    // flood of any size before the size check had a chance to refuse it.
    reply_->setReadBufferSize(kMaxBody + 1);
    connect(reply_, &QNetworkReply::readyRead, this, &UpdateClient::readSome);
    connect(reply_, &QNetworkReply::finished, this, &UpdateClient::replyFinished);
    deadline_->start(timeout_);
}

void UpdateClient::readSome() {
    if (!reply_) return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // A declared Content-Length above the cap fails the check before any of the body is read.
    if (length.isValid() && length.toLongLong() > kMaxBody) {
        fail(QStringLiteral("answer larger than %1 bytes").arg(kMaxBody));
        return;
    }
    // Reads only enough to bring body_ to one byte past the cap, 65537 bytes in all. Reaching that
    // extra byte is how an oversized body without a Content-Length is caught.
    body_ += reply_->read(kMaxBody + 1 - body_.size());
    if (body_.size() > kMaxBody) fail(QStringLiteral("answer larger than %1 bytes").arg(kMaxBody));
}

void UpdateClient::replyFinished() {
    if (!reply_) return;
    const QNetworkReply::NetworkError error = reply_->error();
    // A cancelled reply is treated as the time-out, so both end with the same "no answer" reason.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError) {
        timedOut();  // the transfer time-out, which cancels the reply
        return;
    }
    if (error != QNetworkReply::NoError) {
        fail(reply_->errorString());
        return;
    }
    const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        fail(QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    // Reads whatever is still unread, because the last bytes may not have arrived through
    // readyRead before finished. A body that proves too large fails here and clears reply_.
    readSome();
    if (!reply_) return;  // too large

    const QByteArray contentType = reply_->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const std::optional<std::string> text = DecodeResponseBody(body_, contentType);
    if (!text) {
        fail(QStringLiteral("unknown character set in \"%1\"").arg(QString::fromLatin1(contentType)));
        return;
    }
    const std::optional<UpdateNotice> notice = DecideUpdateNotice(ownVersion_.toStdString(), *text);
    if (!notice) {
        finish(Outcome::NotNewer);
        return;
    }
    emit updateAvailable(FromUtf8(notice->version), FromUtf8(notice->link));
    finish(Outcome::Newer);
}

void UpdateClient::timedOut() {
    // Acts only while a check is running, so a time-out that arrives after the check has finished
    // is ignored.
    if (reply_) fail(QStringLiteral("no answer within %1 ms").arg(timeout_.count()));
}

void UpdateClient::fail(const QString& reason) {
    lastError_ = reason;
    finish(Outcome::Failed);
}

void UpdateClient::finish(Outcome outcome) {
    deadline_->stop();
    if (reply_) {
        // reply_ is cleared before the disconnect and abort, so anything those calls set off finds
        // no check running.
        QNetworkReply* reply = reply_;
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // finished is emitted last, after the reply is released, so a slot connected to it can start
    // the next check at once.
    emit finished(outcome);
}

}  // namespace marlox
