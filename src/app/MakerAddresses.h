#pragma once
// The maker's addresses. They come from the build (cmake/MarloxOptions.cmake)
// so that they are set in one place.

#include <QString>
#include <QUrl>

namespace marlox {

struct MakerAddresses {
    static QUrl SiteUrl();
    static QUrl ForumUrl();
    static QString ContactEmail();
    static QString WalletYandex();
    static QString WalletWebMoney();
    static QString ProgramVersion();  // the version set in CMake
};

}  // namespace marlox
