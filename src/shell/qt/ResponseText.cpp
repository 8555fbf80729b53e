/*
 * Turns an HTTP body's bytes into UTF-8 text. DeclaredCharset takes the charset parameter from the
 * Content-Type value, and DecodeResponseBody decodes with Qt's decoder for that charset. When Qt
 * does not know it, the platform's code page of that name is used instead.
 */
#include "shell/qt/ResponseText.h"

#include <QList>
#include <QStringDecoder>

#include "platform/platform.h"

namespace marlox {

QByteArray DeclaredCharset(const QByteArray& contentType) {
    const QList<QByteArray> parameters = contentType.split(';');
    // Index 0 is the media type itself, so only the parameters after the first ';' are searched,
    // and the first one named charset, in any letter case, wins.
    for (qsizetype i = 1; i < parameters.size(); ++i) {
        const QByteArray parameter = parameters[i].trimmed();
        const qsizetype equals = parameter.indexOf('=');
        if (equals < 0 || parameter.left(equals).trimmed().toLower() != "charset") continue;
        QByteArray value = parameter.mid(equals + 1).trimmed();
        // Quotes are removed only as a matching pair: charset="utf-8" gives utf-8, while a lone
        // leading quote is kept.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        return value.trimmed();
    }
    return {};
}

std::optional<std::string> DecodeResponseBody(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset = DeclaredCharset(contentType);
    if (charset.isEmpty()) charset = "UTF-8";

    QStringDecoder decoder(charset.constData());
    if (decoder.isValid()) {
        const QString text = decoder(body);
        return text.toStdString();
    }
    // A Qt without ICU knows only the UTF encodings and Latin-1; the
    // platform's code pages cover the 8-bit rest, windows-1251 among them.
    const std::unique_ptr<platform::CodePage> codePage = platform::OpenCodePage(charset.toStdString());
    if (!codePage) return std::nullopt;
    return codePage->ToUtf8(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
}

}  // namespace marlox
