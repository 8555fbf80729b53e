// The metrics made with prometheus-cpp: a registry of the families, served by
// its pull exposer (civetweb) on threads of its own. Every metric is safe to
// set while a scrape reads it.
#include <prometheus/counter.h>
#include <prometheus/exposer.h>
#include <prometheus/family.h>
#include <prometheus/gauge.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "metrics/MetricsModule.h"

namespace marlox::metrics {

namespace {

using prometheus::Counter;
using prometheus::Family;
using prometheus::Gauge;
using prometheus::Histogram;
using watch::AccountFigures;
using watch::kKindLabels;
using watch::WatchSnapshot;

// Reads of a log take from well under a millisecond (nothing new) to seconds
// (a large log read for the first time).
const Histogram::BucketBoundaries kReadBuckets{0.0005, 0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1, 5};

// Each member refers to a family owned by the registry, which must outlive this object.
struct Families {
    explicit Families(prometheus::Registry& registry);

    Family<Gauge>& actionsToday;
    Family<Gauge>& actionsThisHour;
    Family<Counter>& actionsTotal;
    Family<Gauge>& lastAction;
    Family<Gauge>& limit;
    Family<Gauge>& overLimit;
    Family<Gauge>& logHeld;
    Family<Counter>& readFailures;
    Family<Histogram>& readDuration;
    Family<Gauge>& accounts;
    Family<Gauge>& buildInfo;
};

// The histogram family takes no buckets here; kReadBuckets are given when its single series is
// added in the sink's constructor.
Families::Families(prometheus::Registry& registry)
    : actionsToday(prometheus::BuildGauge()
                       .Name("marlox_actions_today")
                       .Help("Actions of the account's day record dated today")
                       .Register(registry)),
      actionsThisHour(prometheus::BuildGauge()
                          .Name("marlox_actions_this_hour")
                          .Help("Actions of the account's day record dated today in the current clock hour")
                          .Register(registry)),
      actionsTotal(prometheus::BuildCounter()
                       .Name("marlox_actions_total")
                       .Help("Actions counted in the account's log since the watch began reading it")
                       .Register(registry)),
      lastAction(prometheus::BuildGauge()
                     .Name("marlox_last_action_timestamp_seconds")
                     .Help("Unix time of the account's latest action of the kind")
                     .Register(registry)),
      limit(prometheus::BuildGauge().Name("marlox_limit").Help("Daily limit in force").Register(registry)),
      overLimit(prometheus::BuildGauge()
                    .Name("marlox_over_limit")
                    .Help("1 while the account is marked over a limit")
                    .Register(registry)),
      logHeld(prometheus::BuildGauge()
                  .Name("marlox_log_held")
                  .Help("1 while the account's log is held against writes")
                  .Register(registry)),
      readFailures(prometheus::BuildCounter()
                       .Name("marlox_read_failures_total")
                       .Help("Reads of the account's log that failed")
                       .Register(registry)),
      readDuration(prometheus::BuildHistogram()
                       .Name("marlox_read_duration_seconds")
                       .Help("How long a read of a log took")
                       .Register(registry)),
      accounts(prometheus::BuildGauge().Name("marlox_accounts").Help("Accounts watched").Register(registry)),
      buildInfo(prometheus::BuildGauge()
                    .Name("marlox_build_info")
                    .Help("The version of the running marlox-cli")
                    .Register(registry)) {}

// The series of one account, made when the account first shows up.
struct AccountSeries {
    // Indexed by kind in kKindLabels order, as are thisHour, total, lastAction and totalShown.
    std::vector<Gauge*> today;
    std::vector<Gauge*> thisHour;
    std::vector<Counter*> total;
    std::vector<Gauge*> lastAction;  // null while the kind has no action
    // Non-null once SeriesOf has built the series; it serves as the built mark.
    Gauge* overLimit = nullptr;
    Gauge* logHeld = nullptr;
    Counter* readFailures = nullptr;
    // The counter value already reached per kind. A counter can only rise, so each publish adds
    // just the amount by which a new total exceeds it.
    std::vector<double> totalShown;
    double readFailuresShown = 0;
};

// Turns each published snapshot into gauge sets and counter increments. Account series are made
// when an account position first appears and are kept for the sink's life. The exposer is declared
// last, so it is built after the registry and families it serves and destroyed before them.
class PrometheusSink final : public watch::MetricsSink {
public:
    // A throw from any member, the exposer included, is caught and reported by MarloxStartMetrics.
    PrometheusSink(const std::string& hostPort, std::string_view version)
        : registry_(std::make_shared<prometheus::Registry>()),
          families_(*registry_),
          readDuration_(families_.readDuration.Add({}, kReadBuckets)),
          accounts_(families_.accounts.Add({})),
          exposer_(hostPort) {
        // Set once; the series stays at 1, with the version as its label.
        families_.buildInfo.Add({{"version", std::string(version)}}).Set(1);
        // One limit gauge per kind label, in kKindLabels order.
        for (std::string_view kind : kKindLabels)
            limits_.push_back(&families_.limit.Add({{"kind", std::string(kind)}}));
        // Registered last, once every family and fixed series exists, so the first scrape sees
        // them all.
        exposer_.RegisterCollectable(registry_);
    }

    // An account is known by its position in the snapshot, so the series at index i keep the
    // labels of whichever account was there when they were built.
    void Publish(const WatchSnapshot& snapshot, std::span<const double> readSeconds) override {
        for (const double seconds : readSeconds) readDuration_.Observe(seconds);
        // kind.limit points to a member of snapshot.limits and selects this kind's limit field.
        for (const ActionKindInfo& kind : kActionKinds) limits_[IndexOf(kind.kind)]->Set(snapshot.limits.*kind.limit);
        for (std::size_t i = 0; i < snapshot.accounts.size(); ++i) PublishAccount(i, snapshot.accounts[i]);
        // Series of positions beyond the snapshot's size are not removed; they keep their last
        // values.
        accounts_.Set(static_cast<double>(snapshot.accounts.size()));
    }

private:
    // Grows series_ with empty entries up to index. It builds the series at index only on the
    // first call, taking its labels from the account name given then.
    AccountSeries& SeriesOf(std::size_t index, const std::string& account) {
        while (series_.size() <= index) series_.emplace_back();
        AccountSeries& series = series_[index];
        // Later calls return the built series unchanged, whatever account name they pass.
        if (series.overLimit) return series;
        const prometheus::Labels labels{{"account", account}};
        for (std::string_view kind : kKindLabels) {
            prometheus::Labels kindLabels = labels;
            kindLabels.emplace("kind", std::string(kind));
            series.today.push_back(&families_.actionsToday.Add(kindLabels));
            series.thisHour.push_back(&families_.actionsThisHour.Add(kindLabels));
            series.total.push_back(&families_.actionsTotal.Add(kindLabels));
        }
        // lastAction gauges are added only while the kind has an action (PublishLastAction), so
        // they start null.
        series.lastAction.assign(kKindLabels.size(), nullptr);
        // Starting from 0, the first publish raises each counter by the full total.
        series.totalShown.assign(kKindLabels.size(), 0);
        series.overLimit = &families_.overLimit.Add(labels);
        series.logHeld = &families_.logHeld.Add(labels);
        series.readFailures = &families_.readFailures.Add(labels);
        return series;
    }

    void PublishAccount(std::size_t index, const AccountFigures& figures) {
        AccountSeries& series = SeriesOf(index, figures.account);
        for (std::size_t k = 0; k < kKindLabels.size(); ++k) {
            series.today[k]->Set(static_cast<double>(figures.today[k]));
            series.thisHour[k]->Set(static_cast<double>(figures.thisHour[k]));
            const double total = static_cast<double>(figures.total[k]);
            // Shown 5, new total 8: the counter gains 3 and totalShown becomes 8. If the total
            // then drops to 6, nothing is added and totalShown stays 8, so the counter rises again
            // only once the total passes 8.
            if (total > series.totalShown[k]) series.total[k]->Increment(total - series.totalShown[k]);
            series.totalShown[k] = std::max(series.totalShown[k], total);
            PublishLastAction(series, k, figures);
        }
        series.overLimit->Set(figures.overLimit ? 1 : 0);
        series.logHeld->Set(figures.logHeld ? 1 : 0);
        const double failures = static_cast<double>(figures.readFailures);
        // Same rule for read failures: only the rise above readFailuresShown is added.
        if (failures > series.readFailuresShown) series.readFailures->Increment(failures - series.readFailuresShown);
        series.readFailuresShown = std::max(series.readFailuresShown, failures);
    }

    // The series exists only while the kind has an action.
    void PublishLastAction(AccountSeries& series, std::size_t k, const AccountFigures& figures) {
        // A reference to the stored pointer, so setting or clearing it updates the series record.
        Gauge*& gauge = series.lastAction[k];
        if (!figures.lastAction[k]) {
            // Removing the series makes a scrape show no timestamp for the kind rather than an old
            // one.
            if (gauge) families_.lastAction.Remove(gauge);
            gauge = nullptr;
            return;
        }
        // Added again with the same labels the next time the kind has an action.
        if (!gauge)
            gauge = &families_.lastAction.Add({{"account", figures.account}, {"kind", std::string(kKindLabels[k])}});
        gauge->Set(*figures.lastAction[k]);
    }

    // Shared with the exposer through RegisterCollectable.
    std::shared_ptr<prometheus::Registry> registry_;
    Families families_;
    // Both refer to series owned by families_, fixed at construction.
    Histogram& readDuration_;
    Gauge& accounts_;
    std::vector<Gauge*> limits_;
    std::vector<AccountSeries> series_;
    prometheus::Exposer exposer_;
};

}  // namespace

}  // namespace marlox::metrics

// The module's entry (MetricsModule.h): the one symbol it shows.
extern "C" MARLOX_METRICS_ENTRY marlox::watch::MetricsSink* MarloxStartMetrics(const std::string& hostPort,
                                                                               std::string_view version,
                                                                               std::string& error) noexcept {
    // The entry is noexcept, so every exception must be caught here and turned into error text
    // that names the address.
    try {
        // The caller takes ownership; StartMetrics wraps it in a unique_ptr.
        return new marlox::metrics::PrometheusSink(hostPort, version);
    } catch (const std::exception& failure) {
        error = "cannot serve metrics on " + hostPort + ": " + failure.what();
    } catch (...) {
        error = "cannot serve metrics on " + hostPort;
    }
    // Reached only after a catch, with error set.
    return nullptr;
}
