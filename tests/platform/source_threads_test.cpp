// Sources are used from several threads at once (the sampling loop, an instance change
// from the window, a look-up of the Add Host dialog): each keeps its state consistent.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsSource.h"
#include "support/FakeClock.h"
#include "support/ScriptedSource.h"

namespace velkaro::perf {
namespace {

// Four threads sample their own queries while a fifth enumerates processes and adds and
// removes counters of a shared query; every call must succeed.
void hammer(Source& source, const std::string& machine) {
    const std::string m = "\\\\" + machine + "\\";
    std::atomic<int> failures{0};
    QueryHandle shared = 0;
    ASSERT_EQ(source.openQuery(shared), kSuccess);
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            QueryHandle q = 0;
            CounterHandle up = 0, cpu = 0;
            failures += source.openQuery(q) != kSuccess;
            failures += source.addCounter(q, m + "System\\System Up Time", up) != kSuccess;
            failures +=
                source.addCounter(q, m + "Processor(_Total)\\% Processor Time", cpu) != kSuccess;
            for (int i = 0; i < 20; ++i) {
                std::int64_t v = 0;
                failures += source.collectQueryData(q) != kSuccess;
                failures += source.formattedLarge(cpu, v) != kSuccess;
            }
            failures += source.closeQuery(q) != kSuccess;
        });
    }
    threads.emplace_back([&] {
        for (int i = 0; i < 5; ++i) {
            std::vector<std::string> names, counters;
            failures += source.enumObjectItems(machine, "Process", names, counters) != kSuccess;
            std::vector<CounterHandle> added;
            for (std::size_t n = 0; n < names.size() && n < 20; ++n) {
                CounterHandle c = 0;
                if (source.addCounter(shared, m + "Process(" + names[n] + ")\\Working Set", c) ==
                    kSuccess) {
                    added.push_back(c);
                }
            }
            failures += added.empty();
            source.collectQueryData(shared);
            for (CounterHandle c : added) failures += source.removeCounter(c) != kSuccess;
        }
    });
    threads.clear();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(source.closeQuery(shared), kSuccess);
}

TEST(SourceThreads, Scripted) {
    ScriptedSource source;
    source.host("10.0.0.5").standard();
    hammer(source, "10.0.0.5");
}

TEST(SourceThreads, Procfs) {
    FakeClock clock;
    ProcfsSource source(clock);
    hammer(source, "127.0.0.1");
}

TEST(SourceThreads, Pcp) {
    PcpSource source;
    if (source.connectMachine("127.0.0.1") != kSuccess) {
        GTEST_SKIP() << "no pmcd answers on 127.0.0.1 (scripts/services/pmcd.sh start)";
    }
    hammer(source, "127.0.0.1");
}

}  // namespace
}  // namespace velkaro::perf
