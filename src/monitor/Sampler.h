#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "base/ResourceModel.h"
#include "monitor/CounterSet.h"

namespace velkaro {

class AppSettings;
class BoxModels;
class Clock;
class ConnectionControl;
class ConnectionCounters;
class CounterPaths;
class MonitorState;
class MonitorThreads;
class MonitorView;
class ProblemReporter;
class SampleHistory;
class TrayNotices;

// The sample cycle of a connection: two collections QueryInterval seconds apart, the
// values scaled into MonitorState, the Top 10, and the synchronous presentation.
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

    // The Top 10 of the last presented sample (name, value), in shown order.
    [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> lastTop10() const;

private:
    int collectSample(std::stop_token stop);
    [[nodiscard]] bool wantsTop10() const;
    bool collectQueryData();
    bool waitStopped(std::stop_token stop);
    bool setUpTop10(TopProcessList& list);
    void releaseTop10(TopProcessList& list);
    void readTop10(TopProcessList& list);
    bool readValues(const CounterSet& counters);
    std::int64_t readOrZero(perf::CounterHandle handle);
    void showLoadInTray(const ResourceSample& sample);
    void presentSample(bool withTop10, const TopProcessList& list);
    void runReportCheck();

    Deps d_;
    mutable std::mutex top10Mutex_;
    std::vector<std::pair<std::string, std::int64_t>> lastTop10_;
    std::mutex checkMutex_;
    std::function<void()> reportCheck_;
    int memoryInUse_ = -1;  // of the last sample; only the monitoring thread touches it
};

}  // namespace velkaro
