#pragma once
// What the chart of the period draws: the days of the table on screen, or the
// hours of the last day record when the period is that day alone. The points
// of each kind, their labels, the dashed limit lines and the title are made
// here; the window only draws them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "accounts/AccountTable.h"
#include "accounts/ActionKinds.h"
#include "accounts/DailyLimits.h"
#include "accounts/DateText.h"
#include "accounts/HourCounts.h"
#include "accounts/HourlyLimits.h"
#include "view/EventTable.h"
#include "view/PeriodDays.h"

namespace marlox {

// Up to this many points are bars; more are lines.
inline constexpr int kMaxBarPoints = 62;

inline constexpr std::string_view kTodayByHoursTitle = "Сегодня по часам";

enum class ChartScale { Days, Hours };
enum class ChartShape { Bars, Lines };

// By ActionKind: the dashed line of each kind's limit, none where it has none.
using LimitLines = std::array<std::optional<std::int64_t>, kActionKindCount>;

struct ChartData {
    ChartScale scale = ChartScale::Days;
    ChartShape shape = ChartShape::Bars;
    std::string title;                                               // empty: none
    std::vector<std::string> pointLabels;                            // one per point, oldest first
    std::array<std::vector<std::int64_t>, kActionKindCount> values;  // by ActionKind, one per point
    LimitLines limits;

    int PointCount() const { return static_cast<int>(pointLabels.size()); }
    bool operator==(const ChartData&) const = default;
};

// The day rows of `table`, oldest first, labelled by their dates.
ChartData ChartOfDays(const EventTable& table);
// The 24 hours of a day, labelled "00" to "23", under `title`.
ChartData ChartOfHours(const HourCounts& hours, std::string title);

// The limit lines of a chart: on days each daily limit as it counts (a field
// below 1 counts as 1); on hours each hourly limit that is on.
LimitLines LimitLinesFor(ChartScale scale, const DailyLimits& daily, const HourlyLimits& hourly);

// The period is a single day and that day is the last day record's: the chart
// shows its hours.
bool ShowsHoursOf(const TAccounts& account, const Period& period);

// "Сегодня по часам" for today's record, "<date> по часам" for another day.
std::string HoursTitle(TDateTime day, TDateTime today, const DateFormat& format);

// What ShowEvents draws: `table` is the one it has just put on screen for
// `account` and `period`.
struct ChartSource {
    const EventTable& table;
    const TAccounts& account;
    Period period;
    TDateTime today = 0;
    DailyLimits daily;
    HourlyLimits hourly;
};
ChartData BuildChart(const ChartSource& source, const DateFormat& format);

// The points whose labels the x axis shows: all of them when there are no
// more than `maxLabels`, else as many as fit, evenly spread, the first and
// the last always among them.
std::vector<int> LabelledPoints(int pointCount, int maxLabels);

// The largest value or limit line of the chart, at least 1: the value axis
// reaches at least that far.
std::int64_t ValueTop(const ChartData& chart);

}  // namespace marlox
