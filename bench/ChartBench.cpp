// The chart of a 2000-day period: the data from the table on screen, the
// series built and the chart rendered to an image, as ShowEvents draws it.

#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

#include "BenchAccounts.h"
#include "app/PeriodChart.h"
#include "view/ChartData.h"
#include "view/EventTable.h"

namespace {

// The chart in a window of the main window's grid size, shown.
struct ChartWindow {
    QWidget window;
    QVBoxLayout* layout = new QVBoxLayout(&window);
    marlox::PeriodChart chart{layout, &window};

    ChartWindow() {
        window.resize(640, 420);
        chart.toggleAction()->setChecked(true);
        window.show();
        QApplication::processEvents();
    }
};

void BM_Chart2000Days(benchmark::State& state) {
    const marlox::TAccounts account = marlox::bench::AccountOfFullDays();
    const marlox::DateFormat format(marlox::platform::RegionalFormat{"dd.MM.yyyy", ':'});
    const marlox::Period period{account.Events.front().date, account.Events.back().date};
    const marlox::EventTable table = marlox::BuildEventTable(account, {period, true}, format);
    ChartWindow shown;
    QChartView* view = shown.chart.view();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        shown.chart.show(marlox::BuildChart({table, account, period, period.end, {}, {}}, format));
        // render:0 measures the series alone; render:1 the picture as well.
        if (state.range(0) == 0) continue;
        QPainter painter(&image);
        view->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = static_cast<double>(shown.chart.data().PointCount());
}
BENCHMARK(BM_Chart2000Days)->Unit(benchmark::kMillisecond)->MinTime(2.0)->ArgName("render")->Arg(0)->Arg(1);

// The same chart redrawn only for a changed limit field.
void BM_ChartLimitChange2000Days(benchmark::State& state) {
    const marlox::TAccounts account = marlox::bench::AccountOfFullDays();
    const marlox::DateFormat format(marlox::platform::RegionalFormat{"dd.MM.yyyy", ':'});
    const marlox::Period period{account.Events.front().date, account.Events.back().date};
    const marlox::EventTable table = marlox::BuildEventTable(account, {period, true}, format);
    ChartWindow shown;
    shown.chart.show(marlox::BuildChart({table, account, period, period.end, {}, {}}, format));
    QChartView* view = shown.chart.view();
    QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
    int limit = 500;
    for (auto _ : state) {
        shown.chart.setLimits({++limit, 1000, 1000}, {});
        QPainter painter(&image);
        view->render(&painter);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_ChartLimitChange2000Days)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
