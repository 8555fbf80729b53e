// Filling the event table for an account at its capacity of day records.

#include <benchmark/benchmark.h>

#include "view/EventTable.h"

namespace {

marlox::TAccounts AccountOfFullDays() {
    marlox::TAccounts account;
    const marlox::TDateTime first = marlox::EncodeDate(2011, 1, 1);
    for (int i = 0; i < marlox::kMaxDays; ++i) {
        marlox::TDayEvents day;
        day.date = first + i;
        day.countAdd = 100 + i % 900;
        day.countDel = i % 7 == 0 ? 0 : 50 + i % 400;
        day.countLike = i % 5 == 0 ? 0 : 300 + i % 700;
        account.Events.push_back(day);
    }
    account.DateCount = marlox::kMaxDays - 1;
    return account;
}

void BM_BuildEventTable2000(benchmark::State& state) {
    const marlox::TAccounts account = AccountOfFullDays();
    const marlox::DateFormat format(marlox::platform::RegionalFormat{"dd.MM.yyyy", ':'});
    marlox::EventTableOptions options;
    options.period = {account.Events.front().date, account.Events.back().date};
    options.hideEmptyDays = true;
    for (auto _ : state) {
        marlox::EventTable table = marlox::BuildEventTable(account, options, format);
        benchmark::DoNotOptimize(table);
    }
    state.SetItemsProcessed(state.iterations() * marlox::kMaxDays);
}
BENCHMARK(BM_BuildEventTable2000);

}  // namespace
