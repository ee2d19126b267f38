// The cost of a whole sample cycle of the engine on this machine, with and without the
// Top 10, in CPU time of the whole process (the engine samples on its own thread while the
// benchmark's thread only waits). The cycle's wait between its collections is skipped by a
// clock that never sleeps, so only work is measured; cycles run back to back, as they do
// when sampling goes on. The floors: BM_PreadEveryStat, one pread of every process's
// already open stat file, which no sample that reads stat can go below; and
// BM_PreadEverySchedstat, the same of schedstat, what a quiet sample reads for a
// single-threaded process instead.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "base/TrayNotices.h"
#include "monitor/MonitorEngine.h"
#include "platform/perf/ProcfsReader.h"
#include "platform/perf/ProcfsSource.h"
#include "platform/time/SystemClock.h"
#include "records/EventLog.h"
#include "support/FakeResolver.h"

namespace velkaro {
namespace {

class NoWaitClock final : public Clock {
public:
    SteadyTime steadyNow() const override { return real_.steadyNow(); }
    WallTime wallNow() const override { return real_.wallNow(); }
    bool sleepFor(std::chrono::milliseconds, std::stop_token stop) override {
        return !stop.stop_requested();
    }

private:
    SystemClock real_;
};

class SilentPrompt final : public Prompt {
public:
    PromptAnswer show(std::string_view, PromptIcon, PromptButtons) override {
        return PromptAnswer::Ok;
    }
};

class NullView final : public MonitorView {
public:
    void showStatus(const std::string&) override {}
    void setConnectEnabled(bool) override {}
    void showHostText(const std::string&) override {}
    void clearDisplay() override {}
    void showInstanceBox(InstanceBox, const BoxContents&) override {}
    void showTop10Box(const BoxContents&) override {}
    void enableDisplay(const DisplayEnabling&) override {}
    void showHostInformation(const HostInformationTexts&) override {}
    void showCountdown(const std::string&) override {}
    void presentSample(const SamplePresentation& s) override {
        benchmark::DoNotOptimize(s);
        std::lock_guard lock(mutex);
        ++presented;
        changed.notify_all();
    }
    void waitForMore(std::uint64_t seen) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return presented > seen; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t presented = 0;
    void rememberHost(const std::string&) override {}
    bool iconized() const override { return false; }
    void post(std::function<void()>) override {}
};

struct Fixture {
    Fixture(bool top10, bool rules) {
        settings.statistics.top10Active = top10 ? 1 : 0;
        settings.rules.rulesActive = rules ? 1 : 0;
        // As a rule on each of the four groups asks of the sampler.
        for (CulpritMetric m : kCulpritMetrics) {
            state.culpritMetricsWanted.fetch_or(rules ? bitOf(m) : 0);
        }
        settings.statistics.queryInterval = 1;
        store.setReadOnly(true);
    }
    NoWaitClock clock;
    perf::ProcfsSource source{clock};
    net::FakeResolver resolver;
    SilentPrompt prompt;
    NoTray tray;
    AppSettings settings;
    RegistryStore store{std::filesystem::temp_directory_path() / "velkaro-bench-none"};
    MonitorState state;
    NullView view;
    EventLog log{clock, &prompt};
    MonitorEngine engine{MonitorEngine::Deps{source, resolver, clock, log, prompt, tray, settings,
                                             store, nullptr, state, view}};
};

// The engine samples back to back on its own thread (the clock never waits); each
// iteration is one presented sample, collections, reads and presentation included.
// With rules active on every group the Top 10's reading also takes each process's three
// culprit figures.
void sampleCycle(benchmark::State& st, bool top10, bool rules = false) {
    Fixture f(top10, rules);
    f.resolver.add("localhost", "127.0.0.1");
    f.engine.startConnection("localhost");
    std::uint64_t seen = 0;
    f.view.waitForMore(seen);
    for (auto _ : st) {
        {
            std::lock_guard lock(f.view.mutex);
            seen = f.view.presented;
        }
        f.view.waitForMore(seen);
    }
    f.engine.stop();
    st.counters["processes"] = static_cast<double>(perf::procfs::listPids("/proc").size());
}

void BM_SampleCycle(benchmark::State& st) {
    sampleCycle(st, false);
}
void BM_SampleCycleWithTop10(benchmark::State& st) {
    sampleCycle(st, true);
}

void preadEvery(benchmark::State& st, const char* file) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    std::vector<int> fds;
    for (int pid : perf::procfs::listPids("/proc")) {
        const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, 1024);
        ::close(fd);
        if (high >= 0) fds.push_back(high);
    }
    char buffer[4096];
    for (auto _ : st) {
        for (int fd : fds) benchmark::DoNotOptimize(::pread(fd, buffer, sizeof buffer, 0));
    }
    for (int fd : fds) ::close(fd);
    st.counters["processes"] = static_cast<double>(fds.size());
}

void BM_PreadEveryStat(benchmark::State& st) {
    preadEvery(st, "stat");
}
void BM_PreadEverySchedstat(benchmark::State& st) {
    preadEvery(st, "schedstat");
}

// The peer of the one above: the same Top 10 with the culprits of a firing read beside it.
void BM_SampleCycleWithTop10AndCulprits(benchmark::State& st) {
    sampleCycle(st, true, true);
}

BENCHMARK(BM_SampleCycle)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SampleCycleWithTop10)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SampleCycleWithTop10AndCulprits)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime();
BENCHMARK(BM_PreadEveryStat)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_PreadEverySchedstat)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
}  // namespace velkaro

BENCHMARK_MAIN();
