#include "PeriodChart.h"

#include <QAction>
#include <QBarSeries>
#include <QBarSet>
#include <QBoxLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMenu>
#include <QValueAxis>
#include <algorithm>

#include "ChartImageExport.h"

namespace marlox {

namespace {

constexpr int kMinimumHeight = 150;
constexpr int kLabelGapPx = 16;
constexpr int kRightMargin = 28;
constexpr qreal kBarGroupWidth = 0.8;  // of a point's width, for its three bars
constexpr qreal kHeadroom = 1.05;      // above the top value, so a bar never touches the frame

// The series' colours, by ActionKind: follows green, unfollows red, likes blue.
const std::array<QColor, kActionKindCount> kSeriesColours{QColor(46, 125, 50), QColor(198, 40, 40),
                                                          QColor(21, 101, 192)};

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString SeriesName(ActionKind kind) { return Utf8(Describe(kind).caption); }

QColor ColourOf(ActionKind kind) { return kSeriesColours[IndexOf(kind)]; }

}  // namespace

PeriodChart::PeriodChart(QBoxLayout* gridLayout, QWidget* window)
    : QObject(window),
      view_(new QChartView(window)),
      chart_(new QChart),
      toggle_(new QAction(QStringLiteral("График"), window)),
      popup_(new QMenu(window)) {
    view_->setObjectName(QStringLiteral("chartPeriod"));
    // The view lets go of the blank chart it made for itself without
    // deleting it.
    QChart* blank = view_->chart();
    view_->setChart(chart_);
    delete blank;
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumHeight(kMinimumHeight);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->installEventFilter(this);
    view_->hide();
    gridLayout->addWidget(view_, 1);

    chart_->legend()->setAlignment(Qt::AlignBottom);
    // Room on the right for half of the last point's date, centred on it.
    chart_->setMargins(QMargins(4, 4, kRightMargin, 4));
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setBackgroundRoundness(0);

    toggle_->setObjectName(QStringLiteral("mChart"));
    toggle_->setCheckable(true);
    toggle_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // The shortcut works while the window has the focus, whichever menu
    // holds the item.
    window->addAction(toggle_);
    connect(toggle_, &QAction::toggled, this, &PeriodChart::setShown);

    popup_->setObjectName(QStringLiteral("PopupMenuChart"));
    QAction* save = popup_->addAction(QStringLiteral("Сохранить как изображение..."));
    save->setObjectName(QStringLiteral("mChartSave"));
    popup_->addSeparator();
    popup_->addAction(toggle_);
    connect(save, &QAction::triggered, this, [this, window] { SaveChartImage(window, view_); });
    connect(view_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popup_->popup(view_->viewport()->mapToGlobal(pos)); });
}

void PeriodChart::show(ChartData data) {
    data_ = std::move(data);
    stale_ = true;
    if (toggle_->isChecked()) draw();
}

void PeriodChart::setLimits(const DailyLimits& daily, const HourlyLimits& hourly) {
    data_.limits = LimitLinesFor(data_.scale, daily, hourly);
    if (stale_ || !toggle_->isChecked()) return;
    drawLimitLines();
    fitValueAxis();
}

void PeriodChart::setShown(bool shown) {
    view_->setVisible(shown);
    if (shown && stale_) draw();
}

bool PeriodChart::eventFilter(QObject* watched, QEvent* event) {
    // A wider chart has room for more dates.
    if (watched == view_ && event->type() == QEvent::Resize && !stale_) labelPoints();
    return QObject::eventFilter(watched, event);
}

void PeriodChart::draw() {
    chart_->removeAllSeries();
    limitSeries_ = {};
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
    chart_->setTitle(QString::fromStdString(data_.title));

    // The axes take their final ranges before any series is attached: each
    // change of range lays every point of every series out again.
    pointAxis_ = new QCategoryAxis;
    pointAxis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    pointAxis_->setGridLineVisible(false);
    // Only the labels that fit are put on the axis (labelPoints), so none
    // needs cutting short.
    pointAxis_->setTruncateLabels(false);
    pointAxis_->setRange(-0.5, std::max(data_.PointCount(), 1) - 0.5);
    valueAxis_ = new QValueAxis;
    valueAxis_->setLabelFormat(QStringLiteral("%d"));
    valueTop_ = 0;
    fitValueAxis();
    chart_->addAxis(pointAxis_, Qt::AlignBottom);
    chart_->addAxis(valueAxis_, Qt::AlignLeft);
    labelPoints();

    if (data_.shape == ChartShape::Bars) {
        drawBars();
    } else {
        drawLines();
    }
    drawLimitLines();
    stale_ = false;
}

void PeriodChart::drawBars() {
    auto* bars = new QBarSeries;
    bars->setBarWidth(kBarGroupWidth);
    for (const ActionKindInfo& kind : kActionKinds) {
        auto* set = new QBarSet(SeriesName(kind.kind));
        set->setColor(ColourOf(kind.kind));
        set->setBorderColor(ColourOf(kind.kind));
        QList<qreal> values;
        values.reserve(data_.PointCount());
        for (std::int64_t value : data_.values[IndexOf(kind.kind)]) values.append(static_cast<qreal>(value));
        set->append(values);
        bars->append(set);
    }
    chart_->addSeries(bars);
    bars->attachAxis(pointAxis_);
    bars->attachAxis(valueAxis_);
}

void PeriodChart::drawLines() {
    for (const ActionKindInfo& kind : kActionKinds) {
        auto* line = new QLineSeries;
        line->setName(SeriesName(kind.kind));
        line->setColor(ColourOf(kind.kind));
        const auto& values = data_.values[IndexOf(kind.kind)];
        QList<QPointF> points;
        points.reserve(static_cast<qsizetype>(values.size()));
        for (std::size_t point = 0; point < values.size(); ++point) {
            points.append(QPointF(static_cast<qreal>(point), static_cast<qreal>(values[point])));
        }
        chart_->addSeries(line);
        line->attachAxis(pointAxis_);
        line->attachAxis(valueAxis_);
        line->replace(points);
    }
}

void PeriodChart::drawLimitLines() {
    for (QLineSeries*& line : limitSeries_) {
        if (!line) continue;
        chart_->removeSeries(line);
        delete line;
        line = nullptr;
    }
    const qreal right = std::max(data_.PointCount(), 1) - 0.5;
    for (const ActionKindInfo& kind : kActionKinds) {
        const std::optional<std::int64_t>& limit = data_.limits[IndexOf(kind.kind)];
        if (!limit) continue;
        auto* line = new QLineSeries;
        line->setObjectName(QStringLiteral("limitLine%1").arg(IndexOf(kind.kind) + 1));
        line->setName(SeriesName(kind.kind) + QStringLiteral(": лимит"));
        QPen pen(ColourOf(kind.kind));
        pen.setStyle(Qt::DashLine);
        pen.setWidthF(1.5);
        line->setPen(pen);
        chart_->addSeries(line);
        line->attachAxis(pointAxis_);
        line->attachAxis(valueAxis_);
        const auto y = static_cast<qreal>(*limit);
        line->replace({QPointF(-0.5, y), QPointF(right, y)});
        // The legend names the series; the dashes speak for themselves.
        for (QLegendMarker* marker : chart_->legend()->markers(line)) marker->setVisible(false);
        limitSeries_[IndexOf(kind.kind)] = line;
    }
}

void PeriodChart::fitValueAxis() {
    // A limit moved within the range leaves every point where it is.
    const std::int64_t top = ValueTop(data_);
    if (top == valueTop_) return;
    valueTop_ = top;
    valueAxis_->setRange(0, static_cast<qreal>(top) * kHeadroom);
    valueAxis_->applyNiceNumbers();
}

void PeriodChart::labelPoints() {
    for (const QString& label : pointAxis_->categoriesLabels()) pointAxis_->remove(label);
    // The labels are dates of one pattern or hours: the longest stands for
    // them all, and measuring 2000 of them would cost more than the drawing.
    const auto longest =
        std::max_element(data_.pointLabels.begin(), data_.pointLabels.end(),
                         [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    const QFontMetrics metrics(pointAxis_->labelsFont());
    const int widest = longest == data_.pointLabels.end()
                           ? 1
                           : std::max(1, metrics.horizontalAdvance(QString::fromStdString(*longest)));
    const int room = static_cast<int>(chart_->plotArea().width());
    const int fitting = std::max(2, room / (widest + kLabelGapPx));
    for (int point : LabelledPoints(data_.PointCount(), fitting)) {
        pointAxis_->append(QString::fromStdString(data_.pointLabels[static_cast<std::size_t>(point)]), point);
    }
}

}  // namespace marlox
