#include "DateBridge.h"

namespace marlox {

QDate ToQDate(TDateTime moment) {
    const CivilDate day = DecodeDate(moment);
    return {day.year, day.month, day.day};
}

TDateTime FromQDate(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

QString PickerDisplayFormat(const DateFormat& format) {
    // The regional pattern uses d, M and y as QDateEdit does; anything else
    // is a literal and is quoted.
    QString out;
    for (const char ch : format.Pattern()) {
        if (ch == 'd' || ch == 'M' || ch == 'y') {
            out += QLatin1Char(ch);
        } else if (ch == '\'') {
            out += QStringLiteral("''");
        } else {
            out += QLatin1Char('\'');
            out += QLatin1Char(ch);
            out += QLatin1Char('\'');
        }
    }
    return out.isEmpty() ? QStringLiteral("dd.MM.yyyy") : out;
}

}  // namespace marlox
