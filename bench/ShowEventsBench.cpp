// Filling the event table for an account at its capacity of day records.

#include <benchmark/benchmark.h>

#include "BenchAccounts.h"
#include "view/EventTable.h"

namespace {

void BM_BuildEventTable2000(benchmark::State& state) {
    const marlox::TAccounts account = marlox::bench::AccountOfFullDays();
    const marlox::DateFormat format(marlox::platform::RegionalFormat{"dd.MM.yyyy", ':'});
    marlox::EventTableOptions options;
    // The period spans the first to the last day record, so the table covers every record the
    // account holds.
    options.period = {account.Events.front().date, account.Events.back().date};
    options.hideEmptyDays = true;
    for (auto _ : state) {
        marlox::EventTable table = marlox::BuildEventTable(account, options, format);
        benchmark::DoNotOptimize(table);
    }
    // Each iteration counts kMaxDays (2000) items, the capacity the account is filled to, so the
    // items rate reads as day records per second.
    state.SetItemsProcessed(state.iterations() * marlox::kMaxDays);
}
BENCHMARK(BM_BuildEventTable2000);

}  // namespace
