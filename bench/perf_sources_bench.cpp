// What one sample costs through each source on this machine: the monitor's full query of
// thirteen counters collected twice and read, and a Top 10 round over every process
// (enumerate, one counter per process, two collections, read, remove). For PCP the work
// done by pmcd and its agents is reported too (pmcd_cpu_us, per iteration), and the
// number of round trips per collection (fetches_per_collection). BM_PcpConnect counts the
// requests to pmcd that connecting with the monitor's thirteen counters takes (round_trips),
// and with the instance lists the monitor's connection also shows (round_trips_with_lists).
// BM_PcpSampleWithTop10 is the monitor's whole sample with the Top 10 on, back to back as the
// sampler runs them: fetches and round trips per sample, steady state. BM_CallThreadRoundTrip
// is what handing one call to a host's call thread and back costs, without the call.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/perf/CallThread.h"
#include "platform/perf/PcpSource.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/time/SystemClock.h"

namespace {

using namespace velkaro;
using namespace velkaro::perf;

const std::string kMachine = "127.0.0.1";

// The monitor's thirteen counters, on the first interface listed (or the named one).
std::vector<std::string> fullQuery(Source& s, std::string nic = {}) {
    if (nic.empty()) {
        std::vector<std::string> inst, counters;
        s.enumObjectItems(kMachine, "Network Interface", inst, counters);
        nic = inst.empty() ? "lo (Loopback)" : inst.front();
    }
    return {"System\\System Up Time",
            "Processor(_Total)\\% Processor Time",
            "System\\Processes",
            "Process(_Total)\\Thread Count",
            "Memory\\Committed Bytes",
            "Memory\\Pages/sec",
            "Paging File(_Total)\\% Usage",
            "PhysicalDisk(_Total)\\Disk Read Bytes/sec",
            "PhysicalDisk(_Total)\\Disk Write Bytes/sec",
            "PhysicalDisk(_Total)\\% Disk Read Time",
            "PhysicalDisk(_Total)\\% Disk Write Time",
            "Network Interface(" + nic + ")\\Bytes Received/sec",
            "Network Interface(" + nic + ")\\Bytes Sent/sec"};
}

// CPU time (user + system, microseconds) of every process named pmcd or pmda*, which do
// the work of a PCP collection.
double pcpDaemonsCpuUs() {
    const double tick = 1e6 / static_cast<double>(::sysconf(_SC_CLK_TCK));
    double total = 0;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(e.path() / "stat");
        std::string text;
        if (!std::getline(in, text)) continue;
        const auto open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string comm = text.substr(open + 1, close - open - 1);
        if (comm != "pmcd" && !comm.starts_with("pmda")) continue;
        std::istringstream rest(text.substr(close + 2));
        std::string f;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && rest >> f; ++i) {
            if (i == 14) utime = std::stod(f);
            if (i == 15) stime = std::stod(f);
        }
        total += (utime + stime) * tick;
    }
    return total;
}

// One source on this machine with an open query; `ready` is false when the source cannot
// reach it (no pmcd), and the benchmark is then skipped.
struct Fixture {
    SystemClock clock;
    std::unique_ptr<Source> source;
    QueryHandle query = 0;
    bool ready = false;

    Fixture(benchmark::State& state, bool usePcp) {
        if (usePcp) {
            source = std::make_unique<PcpSource>();
        } else {
            source = std::make_unique<ProcfsSource>(clock);
        }
        if (source->connectMachine(kMachine) != kSuccess) {
            state.SkipWithError("no pmcd on 127.0.0.1 (scripts/services/pmcd.sh start)");
            return;
        }
        ready = source->openQuery(query) == kSuccess;
    }
    ~Fixture() {
        if (ready) source->closeQuery(query);
    }
};

// The two collections of a sample and the reading of every counter (removed afterwards
// when `remove` is set, as the Top 10 does).
void collectAndRead(Source& s, QueryHandle q, const std::vector<CounterHandle>& handles,
                    bool remove) {
    s.collectQueryData(q);
    s.collectQueryData(q);
    for (CounterHandle h : handles) {
        std::int64_t v = 0;
        s.formattedLarge(h, v);
        benchmark::DoNotOptimize(v);
        if (remove) s.removeCounter(h);
    }
}

void fullSample(benchmark::State& state, bool usePcp) {
    Fixture f(state, usePcp);
    if (!f.ready) return;
    Source& s = *f.source;
    const QueryHandle q = f.query;
    std::vector<CounterHandle> handles;
    for (const std::string& p : fullQuery(s)) {
        CounterHandle c = 0;
        if (s.addCounter(q, "\\\\" + kMachine + "\\" + p, c) == kSuccess) handles.push_back(c);
    }
    auto* pcp = dynamic_cast<PcpSource*>(&s);
    const long fetchesBefore = pcp ? pcp->fetches() : 0;
    const double daemonsBefore = usePcp ? pcpDaemonsCpuUs() : 0;
    for (auto _ : state) collectAndRead(s, q, handles, false);
    state.counters["counters"] = static_cast<double>(handles.size());
    if (usePcp) {
        state.counters["fetches_per_collection"] =
            benchmark::Counter(static_cast<double>(pcp->fetches() - fetchesBefore) / 2,
                               benchmark::Counter::kAvgIterations);
        state.counters["pmcd_cpu_us"] = benchmark::Counter(pcpDaemonsCpuUs() - daemonsBefore,
                                                           benchmark::Counter::kAvgIterations);
    }
}

// One Top 10 round as the sampler makes it, on an open query.
std::size_t top10Round(Source& s, QueryHandle q) {
    std::vector<std::string> names, counters;
    s.enumObjects(kMachine);
    s.enumObjectItems(kMachine, "Process", names, counters);
    std::vector<CounterHandle> handles;
    for (const std::string& n : names) {
        if (n.find("Total") != std::string::npos || n.find("Idle") != std::string::npos) continue;
        CounterHandle c = 0;
        if (s.addCounter(q, "\\\\" + kMachine + "\\Process(" + n + ")\\% Processor Time", c) ==
            kSuccess) {
            handles.push_back(c);
        }
    }
    collectAndRead(s, q, handles, true);
    return handles.size();
}

void top10Sample(benchmark::State& state, bool usePcp) {
    Fixture f(state, usePcp);
    if (!f.ready) return;
    Source& s = *f.source;
    const QueryHandle q = f.query;
    std::size_t processes = 0;
    const double daemonsBefore = usePcp ? pcpDaemonsCpuUs() : 0;
    for (auto _ : state) processes = top10Round(s, q);
    state.counters["processes"] = static_cast<double>(processes);
    if (usePcp) {
        state.counters["pmcd_cpu_us"] = benchmark::Counter(pcpDaemonsCpuUs() - daemonsBefore,
                                                           benchmark::Counter::kAvgIterations);
    }
}

// A new source connecting with the monitor's counters, each iteration; with `lists`, the
// instance lists of the monitor's connection (interfaces, processors, disks) first.
void connect(benchmark::State& state, bool lists) {
    long trips = 0;
    for (auto _ : state) {
        PcpSource pcp;
        if (pcp.connectMachine(kMachine) != kSuccess) {
            state.SkipWithError("no pmcd on 127.0.0.1 (scripts/services/pmcd.sh start)");
            return;
        }
        std::vector<std::string> nics, cpus, disks, counters;
        if (lists) {
            pcp.enumObjectItems(kMachine, "Network Interface", nics, counters);
            pcp.enumObjectItems(kMachine, "Processor", cpus, counters);
            pcp.enumObjectItems(kMachine, "PhysicalDisk", disks, counters);
        }
        QueryHandle q = 0;
        pcp.openQuery(q);
        int added = 0;
        for (const std::string& p : fullQuery(pcp, nics.empty() ? "lo (Loopback)" : nics.front())) {
            CounterHandle c = 0;
            added += pcp.addCounter(q, "\\\\" + kMachine + "\\" + p, c) == kSuccess;
        }
        if (added != 13) state.SkipWithError("a counter could not be added");
        trips += pcp.roundTrips();
    }
    state.counters[lists ? "round_trips_with_lists" : "round_trips"] =
        benchmark::Counter(static_cast<double>(trips), benchmark::Counter::kAvgIterations);
}

void BM_PcpConnect(benchmark::State& s) {
    connect(s, false);
}
void BM_PcpConnectWithLists(benchmark::State& s) {
    connect(s, true);
}

void BM_PcpSampleWithTop10(benchmark::State& state) {
    Fixture f(state, true);
    if (!f.ready) return;
    auto& pcp = static_cast<PcpSource&>(*f.source);
    std::vector<CounterHandle> handles;
    for (const std::string& p : fullQuery(pcp)) {
        CounterHandle c = 0;
        if (pcp.addCounter(f.query, "\\\\" + kMachine + "\\" + p, c) == kSuccess) {
            handles.push_back(c);
        }
    }
    top10Round(pcp, f.query);  // the first sample lists every process's name
    const long fetchesBefore = pcp.fetches(), tripsBefore = pcp.roundTrips();
    std::size_t processes = 0;
    for (auto _ : state) {
        processes = top10Round(pcp, f.query);
        for (CounterHandle h : handles) {
            std::int64_t v = 0;
            pcp.formattedLarge(h, v);
            benchmark::DoNotOptimize(v);
        }
    }
    state.counters["processes"] = static_cast<double>(processes);
    state.counters["fetches_per_sample"] = benchmark::Counter(
        static_cast<double>(pcp.fetches() - fetchesBefore), benchmark::Counter::kAvgIterations);
    state.counters["round_trips_per_sample"] = benchmark::Counter(
        static_cast<double>(pcp.roundTrips() - tripsBefore), benchmark::Counter::kAvgIterations);
}

void BM_ProcfsFullSample(benchmark::State& s) {
    fullSample(s, false);
}
void BM_PcpFullSample(benchmark::State& s) {
    fullSample(s, true);
}
void BM_ProcfsTop10Sample(benchmark::State& s) {
    top10Sample(s, false);
}
void BM_PcpTop10Sample(benchmark::State& s) {
    top10Sample(s, true);
}

void BM_CallThreadRoundTrip(benchmark::State& state) {
    CallThread calls;
    int n = 0;
    for (auto _ : state) {
        calls.run([&n] { ++n; }, std::chrono::seconds(5));
    }
    benchmark::DoNotOptimize(n);
}

BENCHMARK(BM_ProcfsFullSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcpFullSample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProcfsTop10Sample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcpTop10Sample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcpConnect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcpConnectWithLists)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PcpSampleWithTop10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CallThreadRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
