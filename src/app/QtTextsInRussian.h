#pragma once
// Qt's own texts in Russian, the language of the program's texts, whatever
// the system's language: the file dialog, the buttons of message boxes and
// the calendar's month and day names.

#include <QLocale>
#include <QTranslator>

namespace marlox {

class QtTextsInRussian {
public:
    // Loads Qt's Russian translation (Debian's qt6-translations-l10n) from
    // Qt's translations folder and makes Russian the default locale.
    QtTextsInRussian();
    // Puts back the translation and locale there were before.
    ~QtTextsInRussian();
    QtTextsInRussian(const QtTextsInRussian&) = delete;
    QtTextsInRussian& operator=(const QtTextsInRussian&) = delete;

    // False when the translation is not installed: Qt's texts stay English,
    // and the calendar is Russian all the same.
    bool translationLoaded() const { return loaded_; }

private:
    QTranslator translator_;
    QLocale previousLocale_;
    bool loaded_ = false;
};

}  // namespace marlox
