#pragma once
// "Сохранить как изображение...": the chart as a PNG file, through the save
// dialog, replacing a chosen file only once the image is wholly written; a
// failure is shown in the standard error box.

class QChartView;
class QWidget;

namespace marlox {

void SaveChartImage(QWidget* parent, QChartView* view);

}  // namespace marlox
