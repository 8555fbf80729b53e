#pragma once
// "Сохранить в файл": the save dialog, then the table on screen written out;
// a failure is shown in the standard error box.

#include <QString>

#include "accounts/DateText.h"
#include "view/PeriodDays.h"

class QWidget;

namespace marlox {

struct EventTable;

// The file the save dialog suggests: "<account> <from>-<to>.txt" for the
// table on screen, in the user's documents folder until a table has been
// saved, then in the folder saved to last.
class ExportSuggestion {
public:
    // The table now on screen: whose, and of which days.
    void tableShown(const QString& account, const Period& period, const DateFormat& format);
    // A full path; empty while no table has been shown.
    QString suggestedFile() const;
    void saved(const QString& file);

private:
    QString name_;
    QString lastFolder_;
};

// `table` is read after the dialog closes, as the grid holds it then.
void SaveTableToFile(QWidget* parent, const EventTable& table, ExportSuggestion& suggestion);

}  // namespace marlox
