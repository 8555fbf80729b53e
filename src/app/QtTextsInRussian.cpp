/*
 * Installs Qt's Russian translation and a Russian default locale for as long as the object lives,
 * and undoes both in the destructor.
 */
#include "QtTextsInRussian.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace marlox {

QtTextsInRussian::QtTextsInRussian() {
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    loaded_ = translator_.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded_) QCoreApplication::installTranslator(&translator_);
}

QtTextsInRussian::~QtTextsInRussian() {
    if (loaded_) QCoreApplication::removeTranslator(&translator_);
    // previousLocale_ was built as the default locale of that moment, before the constructor's
    // body replaced it.
    QLocale::setDefault(previousLocale_);
}

}  // namespace marlox
