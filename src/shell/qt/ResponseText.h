#pragma once
// An HTTP body as text, in the character set its Content-Type declares.

#include <QByteArray>
#include <optional>
#include <string>

namespace marlox {

// The charset parameter of a Content-Type value, unquoted; empty when none.
QByteArray DeclaredCharset(const QByteArray& contentType);

// `body` as UTF-8, decoded by the declared charset (UTF-8 when none is
// declared); nullopt for a charset this system cannot decode.
std::optional<std::string> DecodeResponseBody(const QByteArray& body, const QByteArray& contentType);

}  // namespace marlox
