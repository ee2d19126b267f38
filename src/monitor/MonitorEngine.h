#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "monitor/BoxModel.h"
#include "monitor/MonitorState.h"
#include "monitor/MonitorView.h"
#include "platform/perf/Source.h"

namespace velkaro {

class AppSettings;
class Clock;
class EventLog;
class Prompt;
class RegistryStore;
class RemoteRegistry;
class TrayNotices;
namespace net {
class Resolver;
}

// The query and counters of one connection.
struct CounterSet {
    perf::QueryHandle query = 0;
    bool open = false;
    perf::CounterHandle uptime = 0;
    perf::CounterHandle cpuLoad = 0;
    perf::CounterHandle processes = 0;
    perf::CounterHandle threads = 0;
    perf::CounterHandle memUsed = 0;
    perf::CounterHandle memPages = 0;
    perf::CounterHandle memPagefile = 0;
    perf::CounterHandle diskReadRate = 0;
    perf::CounterHandle diskWriteRate = 0;
    perf::CounterHandle diskReadBusy = 0;
    perf::CounterHandle diskWriteBusy = 0;
    perf::CounterHandle netReceive = 0;
    perf::CounterHandle netSend = 0;
    bool hasNetwork = false;
    bool processesFromObjects = false;
};

// The Top 10 list of one sample.
struct TopProcessList {
    std::vector<std::string> names;
    std::vector<perf::CounterHandle> handles;
    std::vector<std::int64_t> values;
    std::string counterIndexText;
    [[nodiscard]] std::size_t count() const { return names.size(); }
};

// The stored processor, disk and network choices of a host-list entry (255 = none).
struct MonitorSelections {
    std::uint32_t processor = 255;
    std::uint32_t disk = 255;
    std::uint32_t network = 255;
};

// Connects to hosts and samples them: one monitoring thread per connection request, which
// resolves the host, builds its counters, takes over from the previous connection and
// then runs sample cycles until a newer connection, a stop or a failure ends it. Also the
// connection control of the main window (connection result, round-robin requests,
// instance choices), so that the desktop program and the command line drive one engine.
class MonitorEngine {
public:
    struct Deps {
        perf::Source& source;
        net::Resolver& resolver;
        Clock& clock;
        EventLog& log;
        Prompt& prompt;
        TrayNotices& tray;
        const AppSettings& settings;
        RegistryStore& store;
        RemoteRegistry* remoteRegistry;
        MonitorState& state;
        MonitorView& view;
    };

    explicit MonitorEngine(Deps deps);
    ~MonitorEngine();
    MonitorEngine(const MonitorEngine&) = delete;
    MonitorEngine& operator=(const MonitorEngine&) = delete;

    // Where the stored selections of the visited host-list entry come from.
    void setHostListSelections(std::function<MonitorSelections(std::int32_t entry)> provider);
    // Runs after each presented sample while ReportActive is 1 (the report check), on the
    // monitoring thread while the sample is still the current one.
    void setReportCheck(std::function<void()> check);

    // A Top 10 choice that replaces the stored one and is never written back (the command
    // line keeps the window's settings as they are).
    void setTop10Choice(const std::string& itemText);
    [[nodiscard]] std::string top10Choice() const { return top10Box_.selectedText().value_or(""); }

    // --- the window's side; call these on the view's thread ---
    // Starts a new monitoring thread for `hostText` (ignored when empty).
    void startConnection(const std::string& hostText);
    // The posted connection result: 0 connected, 2 failed.
    void onConnectionResult(int result);
    // The round-robin's message: kind 1 is the count-down, kind 0 asks to connect to
    // `currentText` (ignored unless the connection state is Ready).
    void onRoundRobin(int kind, int seconds, const std::string& currentText);
    // The operator picked row `row` of an instance box or of the Top 10 box.
    void selectInstance(InstanceBox box, int row);
    void selectTop10(int row);
    // The host list was switched on or off in its dialog.
    void hostListChanged(bool before, bool after);

    // Ends every monitoring thread; returns when they have ended.
    void stop();

    // For tests and the command line.
    [[nodiscard]] bool samplerRunning() const { return samplerRunning_.load() != 0; }
    [[nodiscard]] bool stopRequested() const { return stopRequested_.load() != 0; }
    [[nodiscard]] bool hasNetwork() const;
    [[nodiscard]] BoxContents boxContents(InstanceBox box) const;
    [[nodiscard]] BoxContents top10Contents() const { return top10Box_.contents(); }
    // The Top 10 of the last presented sample (name, value), in shown order.
    [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> lastTop10() const;
    // Number of monitoring threads still alive.
    [[nodiscard]] std::size_t liveThreads() const;

    // Runs one cycle; 0 done or stopped during the wait, -1 stopped at its start or failed.
    int sampleCycle(std::stop_token stop);

private:
    struct Worker {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void connectAndMonitor(std::string hostText, std::uint64_t generation, std::stop_token stop);
    int resolveHost(std::string& hostText, std::string& addressText);
    void reportProblem(const std::string& text);
    void failConnection(const std::string& event, const std::string& message);
    void postResult(int result);
    void clearDisplay();
    void showBox(InstanceBox box);
    BoxModel& boxOf(InstanceBox box);
    [[nodiscard]] const BoxModel& boxOf(InstanceBox box) const;

    std::string counterName(const std::string& machine, std::uint32_t index);
    std::optional<std::vector<std::string>> enumInstances(const std::string& machine,
                                                          std::uint32_t objectIndex);
    perf::Status addCounter(perf::QueryHandle query, const std::string& machine,
                            std::uint32_t object, std::uint32_t counter,
                            const std::optional<std::string>& instance,
                            perf::CounterHandle& handle);
    void fillInstanceBox(InstanceBox box, const std::vector<std::string>& names,
                         bool addAllWhenMissing);
    void probeIoCounters(perf::QueryHandle query, const std::string& machine);
    void restoreTop10Choice();
    void applyInstance(InstanceBox box, const std::string& text);

    int collectSample(std::stop_token stop);
    bool setUpTop10(TopProcessList& list, bool& failed);
    void readTop10(TopProcessList& list);
    void readValues(const CounterSet& counters, bool& cpuFailed, perf::Status& status);
    void presentSample(bool withTop10, const TopProcessList& list);
    void problem(const char* event, const char* message, perf::Status status);

    Deps d_;
    std::atomic<int> stopRequested_{0};
    std::atomic<int> samplerRunning_{0};
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<bool> shuttingDown_{false};

    mutable std::mutex countersMutex_;
    CounterSet counters_;

    BoxModel processorBox_;
    BoxModel diskBox_;
    BoxModel networkBox_;
    BoxModel top10Box_;

    mutable std::mutex top10Mutex_;
    std::vector<std::pair<std::string, std::int64_t>> lastTop10_;

    std::mutex hooksMutex_;
    std::function<MonitorSelections(std::int32_t)> hostListSelections_;
    std::function<void()> reportCheck_;
    std::optional<std::string> top10Override_;

    mutable std::mutex workersMutex_;
    std::vector<Worker> workers_;
};

}  // namespace velkaro
