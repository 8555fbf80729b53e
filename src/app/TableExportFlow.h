#pragma once
// "Сохранить в файл": the save dialog, then the table on screen written out;
// a failure is shown in the standard error box.

class QWidget;

namespace marlox {

struct EventTable;

// `table` is read after the dialog closes, as the grid holds it then.
void SaveTableToFile(QWidget* parent, const EventTable& table);

}  // namespace marlox
