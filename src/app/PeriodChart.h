#pragma once
// The chart of the period under the event table: `chartPeriod`, shown or
// hidden by the checkable item mChart. It draws what the core's ChartData
// says, bars or lines, with the limits as dashed lines in the series'
// colours; its pop-up menu saves it as an image.

#include <QObject>
#include <array>

#include "accounts/ActionKind.h"
#include "view/ChartData.h"

class QAction;
class QBoxLayout;
class QChart;
class QChartView;
class QLineSeries;
class QMenu;
class QValueAxis;
class QCategoryAxis;
class QWidget;

namespace marlox {

class PeriodChart : public QObject {
    Q_OBJECT
public:
    // Adds the chart view at the end of `gridLayout`, hidden; `window` owns
    // the item and the pop-up menu and is the parent of the save dialog.
    PeriodChart(QBoxLayout* gridLayout, QWidget* window);

    QChartView* view() const { return view_; }
    QAction* toggleAction() const { return toggle_; }  // mChart
    const ChartData& data() const { return data_; }

    // The chart to draw; drawn at once while shown, else when next shown.
    void show(ChartData data);
    // Moves the limit lines only, as for the scale on screen.
    void setLimits(const DailyLimits& daily, const HourlyLimits& hourly);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setShown(bool shown);
    void draw();
    void drawBars();
    void drawLines();
    void drawLimitLines();
    void labelPoints();
    void fitValueAxis();

    QChartView* view_;
    QChart* chart_;
    QAction* toggle_;
    QMenu* popup_;
    QCategoryAxis* pointAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    std::array<QLineSeries*, kActionKindCount> limitSeries_{};
    std::int64_t valueTop_ = 0;  // ValueTop the value axis was fitted to
    ChartData data_;
    bool stale_ = true;
};

}  // namespace marlox
