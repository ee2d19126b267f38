// Reading an event log of many entries, as the log viewer and `velkaro-cli log` do when
// they open: the time of a read per entry, for a log in a time zone with summer time.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "records/LogReader.h"

namespace {

std::string logOf(int entries) {
    std::string text = "Velkaro [LOGVERSION 1.0]\r\n-\r\n";
    for (int i = 0; i < entries; ++i) {
        const int second = i * 7;  // a week of entries every seven seconds at most
        text += fmt::format(
            "2023 10 {:02d} : {:02d} {:02d} {:02d} : {} : Connected to web{} "
            "(10.0.0.{})\r\n",
            23 + second / 86400 % 7, second / 3600 % 24, second / 60 % 60, second % 60,
            "IPCA"[i % 4], i % 50, i % 250);
    }
    return text;
}

void BM_ReadLog(benchmark::State& state) {
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    const std::string text = logOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(velkaro::readLog(text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadLog)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
