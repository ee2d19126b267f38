#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/ResourceModel.h"
#include "monitor/CounterSet.h"
#include "monitor/Culprits.h"

namespace velkaro {

class AppSettings;
class BoxModels;
class Clock;
class ConnectionControl;
class ConnectionCounters;
class CounterPaths;
class CulpritCounters;
class MonitorState;
class MonitorThreads;
class MonitorView;
class ProblemReporter;
class SampleHistory;
class TrayNotices;

// The sample cycle of a connection: two collections QueryInterval seconds apart, the
// values scaled into MonitorState, the Top 10, and the synchronous presentation. When
// cycles run back to back, the second collection of one cycle is the first of the next
// (the Top 10 counters stay in the query for it), as long as it is at most 1.5 ×
// QueryInterval old and the counters, the Top 10 choice and the query are the same;
// otherwise the cycle takes a fresh first collection.
class Sampler {
public:
    struct Deps {
        perf::Source& source;
        Clock& clock;
        TrayNotices& tray;
        const AppSettings& settings;
        MonitorState& state;
        MonitorView& view;
        CounterPaths& paths;
        const ConnectionCounters& counters;
        MonitorThreads& threads;
        const BoxModels& boxes;
        ProblemReporter& problems;
        ConnectionControl& control;
        SampleHistory& history;
    };

    explicit Sampler(Deps deps) : d_(deps) {}

    // Runs after each presented sample while ReportActive is 1 (the report check).
    void setReportCheck(std::function<void()> check);

    // One cycle; 0 done or stopped during the wait, -1 stopped at its start or failed.
    int sampleCycle(std::stop_token stop);
    // Ends the loop between two cycles, as a stop seen at the start of a cycle does: the
    // Top 10 counters kept for the next cycle go, and the next connection need not wait.
    void endLoop();

    // The Top 10 of the last presented sample (name, value), in shown order.
    [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> lastTop10() const;

private:
    // What the last collection of the previous cycle was taken for.
    struct LastCollection {
        bool usable = false;
        std::chrono::steady_clock::time_point at;
        perf::QueryHandle query = 0;
        std::uint64_t countersGeneration = 0;
        bool withTop10 = false;
        std::string counterIndexText;
    };

    int collectSample(std::stop_token stop);
    int collectBoth(std::stop_token stop, bool withTop10, const std::string& indexText);
    [[nodiscard]] bool wantsTop10() const;
    [[nodiscard]] bool canReuse(bool withTop10, const std::string& indexText) const;
    void rememberCollection(bool withTop10, const std::string& indexText);
    bool collectQueryData();
    bool waitStopped(std::stop_token stop);
    [[nodiscard]] std::vector<CulpritMetric> wantedCulprits() const;
    bool listProcesses(std::vector<std::string>& names);
    // With `oneCounter`, where the source can, one counter for every process; else one a
    // process listed now.
    bool setUpTop10(TopProcessList& list, const std::string& indexText, bool oneCounter);
    bool refreshTop10(TopProcessList& list);
    void releaseTop10(TopProcessList& list);
    // Releases the kept Top 10, or only forgets it when the engine goes down.
    void dropTop10();
    // The ten rows to show, heaviest first.
    [[nodiscard]] TopProcessList readTop10(const TopProcessList& list);
    bool readValues(const CounterSet& counters, ProcessReadings readings);
    std::int64_t readOrZero(perf::CounterHandle handle);
    // The processes and values of a counter for every process, less "_Total" and "Idle".
    std::vector<perf::InstanceValue> readEveryProcess(perf::CounterHandle handle);
    void showLoadInTray(const ResourceSample& sample);
    void presentSample(bool withTop10, const TopProcessList& list);
    void runReportCheck();

    Deps d_;
    // Used by the monitoring thread only.
    LastCollection last_;
    TopProcessList kept_;  // the Top 10 counters in the query, in listing order
    mutable std::mutex top10Mutex_;
    std::vector<std::pair<std::string, std::int64_t>> lastTop10_;
    std::mutex checkMutex_;
    std::function<void()> reportCheck_;
    int memoryInUse_ = -1;    // of the last sample; only the monitoring thread touches it
    bool loadShown_ = false;  // the tray was last told a load; the monitoring thread only
};

}  // namespace velkaro
