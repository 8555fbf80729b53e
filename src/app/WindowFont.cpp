#include "WindowFont.h"

#include <QStringList>

namespace marlox {

// An 8-point sans-serif font whose families Qt tries in list order, taking the first that the
// system has.
QFont ClassicWindowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Sans Serif")});
    font.setPointSize(8);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace marlox
