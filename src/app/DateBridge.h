#pragma once
// Calendar days between the pickers (QDate) and the account table (TDateTime).

#include <QDate>
#include <QString>

#include "accounts/DateText.h"
#include "accounts/TDateTime.h"

namespace marlox {

QDate ToQDate(TDateTime moment);  // the calendar day of the moment
TDateTime FromQDate(const QDate& date);
// The regional short date pattern as a QDateEdit display format.
QString PickerDisplayFormat(const DateFormat& format);

}  // namespace marlox
