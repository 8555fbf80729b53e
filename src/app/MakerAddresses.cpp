/*
 * Each accessor wraps a string macro supplied by the build, so changing an address needs a
 * rebuild, and a macro left undefined stops compilation here.
 */
#include "MakerAddresses.h"

namespace marlox {

QUrl MakerAddresses::SiteUrl() { return QUrl(QStringLiteral(MARLOX_SITE_URL)); }
QUrl MakerAddresses::ForumUrl() { return QUrl(QStringLiteral(MARLOX_FORUM_URL)); }
QString MakerAddresses::ContactEmail() { return QStringLiteral(MARLOX_CONTACT_EMAIL); }
QString MakerAddresses::WalletYandex() { return QStringLiteral(MARLOX_WALLET_YANDEX); }
QString MakerAddresses::WalletWebMoney() { return QStringLiteral(MARLOX_WALLET_WEBMONEY); }
QString MakerAddresses::ProgramVersion() { return QStringLiteral(MARLOX_VERSION); }

}  // namespace marlox
