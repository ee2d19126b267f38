// The settings file with 500 rules in it: one rule pass, storing the rules, and reading
// them right after another process changed the file. Each has its floor beside it, measured
// in the same run: what the kernel and the parser cost at the least for the same work.
//
// "Another process" is a second store object on the same folder: it shares nothing with
// the store under test but the file, which it replaces through the same locked, atomic
// write as a real process would (new inode, fresh modification time).
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "monitor/MonitorState.h"
#include "notify/NoticeRunners.h"
#include "notify/NotificationDispatcher.h"
#include "platform/registry/RegistryStore.h"
#include "platform/registry/SettingsText.h"
#include "records/EventLog.h"
#include "rules/RuleEvaluator.h"
#include "rules/RuleStore.h"
#include "support/FakeClock.h"
#include "support/FakeResolver.h"

namespace velkaro {
namespace {

constexpr std::size_t kRules = RuleStore::kMaxRules;

// Rules as an operator builds them up: single hosts (50 distinct names) and class-C
// ranges, every condition on, triggers of their own on every second rule.
std::vector<RuleEntry> manyRules() {
    std::vector<RuleEntry> rules;
    for (std::size_t i = 0; i < kRules; ++i) {
        RuleEntry rule;
        rule.Name = fmt::format("Rule {}", i);
        rule.Host = i % 4 == 3 ? fmt::format("10.0.{}.1 - 10.0.{}.200", i % 250, i % 250)
                               : fmt::format("host-{:02d}", i % 50);
        rule.ConditionCpu = 1;
        rule.ConditionMemory = 1;
        rule.ConditionDisk = 1;
        rule.ConditionNetwork = 1;
        rule.ExceedValue = 3600;
        rule.LocalTriggers = i % 2;
        for (ResourceKind kind : kAllResources) {
            rule.triggers[kind] = 50 + static_cast<std::uint32_t>(i % 40);
        }
        rule.ActionVisual = 1;
        rule.ActionEmail = 1;
        rule.EmailAddress = fmt::format("ops{}@example.org", i % 7);
        rules.push_back(std::move(rule));
    }
    return rules;
}

// A folder of its own for the settings file, removed afterwards.
struct ScratchFolder {
    std::filesystem::path path;
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velkaro-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) != nullptr ? pattern : "velkaro-bench";
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

struct SettingsWithRules {
    ScratchFolder dir;
    RegistryStore store{dir.path};
    RegistryStore otherProcess{dir.path};
    RuleStore rules{store};
    std::vector<RuleEntry> entries = manyRules();
    std::uint32_t lastUpdate = 0;

    SettingsWithRules() { rules.writeRules(entries); }

    // What another process does that touches no rule: the update check's time stamp.
    void otherProcessWrites() {
        RegistryValue v;
        v.kind = RegistryValue::Kind::Dword;
        v.dword = ++lastUpdate;
        otherProcess.commit({RegistryChange{
            RegistryChange::Op::SetValue,
            KeyName{RegistryRoot::CurrentUser, "Software\\Quorvane\\Velkaro\\Settings"},
            "LastUpdate", v}});
    }
};

// One pass over 500 rules, all names known to the resolver without a name service, the
// connected host matching every tenth rule, nothing above a trigger long enough to fire.
void BM_RulePass500(benchmark::State& state) {
    SettingsWithRules settings;
    FakeClock clock;
    EventLog log{clock, nullptr};
    MonitorState monitor;
    net::FakeResolver resolver;
    for (int n = 0; n < 50; ++n) {
        resolver.add(fmt::format("host-{:02d}", n), fmt::format("10.1.0.{}", n));
    }
    NoVisualNotifier visual;
    NoAudioNotifier audio;
    NotificationDispatcher dispatcher{
        {monitor, log, visual, audio, [] { return NoticeSettings{}; }}};
    std::atomic<std::uint32_t> active{1};
    RuleEvaluator evaluator{{clock, settings.rules, resolver, monitor, log, dispatcher, active}};
    ResourceSample sample;
    sample.cpuLoad = 70;  // above some rules' triggers, for far less than their exceed time
    sample.memUsed = 20;
    monitor.setHost("host-05", "10.1.0.5");
    monitor.setCurrent(sample);
    monitor.sampleValid = 1;
    evaluator.runPass();  // the first pass loads the rules
    const int lookupsBefore = resolver.lookups();
    for (auto _ : state) {
        evaluator.runPass();
    }
    state.counters["lookups_per_pass"] = static_cast<double>(resolver.lookups() - lookupsBefore) /
                                         static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kRules));
}
BENCHMARK(BM_RulePass500)->Unit(benchmark::kMillisecond);

// Storing the rules (the Rules dialog's OK with one rule renamed) right after another
// process wrote the file.
void BM_WriteRules500AfterOtherProcess(benchmark::State& state) {
    SettingsWithRules settings;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        settings.otherProcessWrites();
        settings.entries[0].Name = fmt::format("Rule 0 ({})", ++round);
        state.ResumeTiming();
        settings.rules.writeRules(settings.entries);
    }
}
BENCHMARK(BM_WriteRules500AfterOtherProcess)->Unit(benchmark::kMillisecond);

// Reading the 500 rules (the Rules dialog opening, the evaluator's reload) right after
// another process wrote the file.
void BM_ReadRules500AfterOtherProcess(benchmark::State& state) {
    SettingsWithRules settings;
    for (auto _ : state) {
        state.PauseTiming();
        settings.otherProcessWrites();
        state.ResumeTiming();
        benchmark::DoNotOptimize(settings.rules.readRules(settings.rules.readCount()));
    }
}
BENCHMARK(BM_ReadRules500AfterOtherProcess)->Unit(benchmark::kMillisecond);

// Floors. Storing after another process wrote cannot cost less than reading and parsing
// its version of the file once and replacing the file atomically (write, fsync, rename,
// fsync of the folder) with the same number of bytes...
void BM_Floor_ParseAndReplaceFile500(benchmark::State& state) {
    SettingsWithRules settings;
    SettingsFile file(settings.store.filePath());
    std::string error;
    for (auto _ : state) {
        const FileContent content = file.read();
        benchmark::DoNotOptimize(parseSettingsText(content.text));
        benchmark::DoNotOptimize(file.replace(content.text, error));
    }
}
BENCHMARK(BM_Floor_ParseAndReplaceFile500)->Unit(benchmark::kMillisecond);

// ... and reading a file that someone else changed cannot cost less than one read and one
// parse of it.
void BM_Floor_ReadAndParseFile500(benchmark::State& state) {
    SettingsWithRules settings;
    SettingsFile file(settings.store.filePath());
    for (auto _ : state) {
        const FileContent content = file.read();
        benchmark::DoNotOptimize(parseSettingsText(content.text));
    }
}
BENCHMARK(BM_Floor_ReadAndParseFile500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velkaro

BENCHMARK_MAIN();
