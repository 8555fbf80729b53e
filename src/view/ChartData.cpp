/*
 * Builds the chart model for a period. BuildChart picks the hour chart when the period is only the
 * last day record's day and the day chart otherwise, then adds the limit lines for that scale.
 * LabelledPoints and ValueTop serve the drawing side: which x labels to show and how high the
 * value axis must reach.
 */
#include "view/ChartData.h"

#include <algorithm>
#include <utility>

namespace marlox {

namespace {

// For example, 62 points are drawn as bars and 63 as lines.
ChartShape ShapeFor(int pointCount) { return pointCount <= kMaxBarPoints ? ChartShape::Bars : ChartShape::Lines; }

std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

}  // namespace

ChartData ChartOfDays(const EventTable& table) {
    ChartData chart;
    chart.scale = ChartScale::Days;
    chart.shape = ShapeFor(static_cast<int>(table.days.size()));
    chart.pointLabels.reserve(table.days.size());
    for (auto& series : chart.values) series.reserve(table.days.size());
    // The table lists the newest record first; time runs to the right.
    for (auto row = table.days.rbegin(); row != table.days.rend(); ++row) {
        chart.pointLabels.push_back(row->date);
        for (std::size_t kind = 0; kind < kActionKindCount; ++kind) chart.values[kind].push_back(row->counts[kind]);
    }
    return chart;
}

ChartData ChartOfHours(const HourCounts& hours, std::string title) {
    ChartData chart;
    chart.scale = ChartScale::Hours;
    chart.shape = ShapeFor(kHoursPerDay);
    chart.title = std::move(title);
    for (int hour = 0; hour < kHoursPerDay; ++hour) {
        chart.pointLabels.push_back(TwoDigits(hour));
        for (const ActionKindInfo& kind : kActionKinds) {
            chart.values[IndexOf(kind.kind)].push_back(hours.Of(hour, kind.kind));
        }
    }
    return chart;
}

LimitLines LimitLinesFor(ChartScale scale, const DailyLimits& daily, const HourlyLimits& hourly) {
    LimitLines lines;
    for (const ActionKindInfo& kind : kActionKinds) {
        std::optional<std::int64_t>& line = lines[IndexOf(kind.kind)];
        if (scale == ChartScale::Days) {
            // Day lines use the clamped limit, so a field of 0 is drawn at 1, the same value that
            // CountCellColour tests against.
            line = ClampLimit(LimitOf(daily, kind.kind));
        } else if (HasHourlyLimit(hourly, kind.kind)) {
            line = HourlyLimitOf(hourly, kind.kind);
        }
    }
    return lines;
}

bool ShowsHoursOf(const TAccounts& account, const Period& period) {
    const std::int64_t day = DayNumber(period.begin);
    if (DayNumber(period.end) != day) return false;
    return DayNumber(account.Day(account.DateCount).date) == day;
}

std::string HoursTitle(TDateTime day, TDateTime today, const DateFormat& format) {
    if (DayNumber(day) == DayNumber(today)) return std::string(kTodayByHoursTitle);
    return format.FormatDate(day) + " по часам";
}

ChartData BuildChart(const ChartSource& source, const DateFormat& format) {
    ChartData chart =
        ShowsHoursOf(source.account, source.period)
            ? ChartOfHours(source.account.lastDayHours, HoursTitle(source.period.begin, source.today, format))
            : ChartOfDays(source.table);
    chart.limits = LimitLinesFor(chart.scale, source.daily, source.hourly);
    return chart;
}

std::vector<int> LabelledPoints(int pointCount, int maxLabels) {
    std::vector<int> points;
    if (pointCount <= 0 || maxLabels <= 0) return points;
    if (pointCount <= maxLabels) {
        for (int point = 0; point < pointCount; ++point) points.push_back(point);
        return points;
    }
    if (maxLabels == 1) return {pointCount - 1};
    // Equal steps of a whole number of points, so the labels stand evenly;
    // the last label moves to the last point.
    const int step = (pointCount - 1 + maxLabels - 2) / (maxLabels - 1);
    for (int point = 0; point < pointCount - 1; point += step) points.push_back(point);
    // Drops a label that would crowd the last one. For 14 points and 5 labels, step = 4 gives 0,
    // 4, 8, 12; since 13 - 12 = 1 < 2, the 12 is dropped and the result is 0, 4, 8, 13.
    if (points.size() > 1 && pointCount - 1 - points.back() < (step + 1) / 2) points.pop_back();
    points.push_back(pointCount - 1);
    return points;
}

std::int64_t ValueTop(const ChartData& chart) {
    // Starting at 1 gives an empty or all-zero chart a value axis that still reaches above zero.
    std::int64_t top = 1;
    for (const auto& series : chart.values) {
        if (!series.empty()) top = std::max(top, *std::max_element(series.begin(), series.end()));
    }
    for (const auto& line : chart.limits) {
        if (line) top = std::max(top, *line);
    }
    return top;
}

}  // namespace marlox
