#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "monitor/BoxModels.h"
#include "monitor/ConnectionControl.h"
#include "monitor/ConnectionCounters.h"
#include "monitor/CounterPaths.h"
#include "monitor/HostConnector.h"
#include "monitor/InstanceSelections.h"
#include "monitor/MonitorState.h"
#include "monitor/MonitorThreads.h"
#include "monitor/MonitorView.h"
#include "monitor/PostedMessages.h"
#include "monitor/ProblemReporter.h"
#include "monitor/SampleHistory.h"
#include "monitor/Sampler.h"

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

// Connects to hosts and samples them: one monitoring thread per connection request, which
// resolves the host, builds its counters, takes over from the previous connection and
// then runs sample cycles until a newer connection, a stop or a failure ends it. Also the
// connection control of the main window (connection result, round-robin requests,
// instance choices), so that the desktop program and the command line drive one engine.
// The engine wires its parts together: HostConnector sets a host up, Sampler runs the
// cycles, BoxModels keeps the boxes, ConnectionControl is the window's side, and
// MonitorThreads runs the threads and their hand-over.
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
    void setHostListSelections(std::function<InstanceSelections(std::int32_t entry)> provider);
    // Runs after each presented sample while ReportActive is 1 (the report check), on the
    // monitoring thread while the sample is still the current one.
    void setReportCheck(std::function<void()> check) { sampler_.setReportCheck(std::move(check)); }

    // A Top 10 choice that replaces the stored one and is never written back (the command
    // line keeps the window's settings as they are).
    void setTop10Choice(const std::string& itemText) { boxes_.setTop10Choice(itemText); }
    [[nodiscard]] std::string top10Choice() const { return boxes_.top10Text(); }

    // Later connections watch the Top 10 and the processor load only (the command line's
    // top, which shows nothing else).
    void setTop10Only(bool on) { connector_.setTop10Only(on); }

    // Instances chosen by name for this run (the command line's --cpu, --disk, --net),
    // applied at every connection after the host list's stored choices.
    void setChosenInstances(const InstanceNames& names) { boxes_.setChosenInstances(names); }
    // The boxes whose chosen name the connected host did not offer; their counters watch
    // what they would have watched without the choice.
    [[nodiscard]] std::vector<InstanceBox> unmatchedChoices() const;
    // The names by which the connected host's instances of a box can be chosen.
    [[nodiscard]] std::vector<std::string> choosableInstances(InstanceBox box) const {
        return boxes_.choosable(box);
    }

    // --- the window's side; call these on the view's thread ---
    // Starts a new monitoring thread for `hostText` (ignored when empty).
    void startConnection(const std::string& hostText);
    // Monitors `hostText` on the calling thread instead, for a caller with nothing else to do
    // meanwhile (a one-off command, to which a thread of its own costs more than its sample
    // takes to read): returns once `enough()`, asked after each sample cycle, is true, or the
    // connection failed, was lost or `stop` came. Nothing is posted to run elsewhere
    // meanwhile, so `enough` also runs what the view was posted. False when the engine is
    // stopped or `hostText` is empty.
    bool monitorHere(const std::string& hostText, std::stop_token stop,
                     const std::function<bool()>& enough);
    // The posted connection result.
    void onConnectionResult(ConnectionResult result) { control_.onConnectionResult(result); }
    // The round-robin's message: a count-down, or a request to connect to `currentText`
    // (ignored unless the connection state is Ready).
    void onRoundRobin(RoundRobinMessage kind, int seconds, const std::string& currentText) {
        control_.onRoundRobin(kind, seconds, currentText);
    }
    // The operator picked row `row` of an instance box or of the Top 10 box.
    void selectInstance(InstanceBox box, int row);
    void selectTop10(int row) { boxes_.selectTop10(row); }
    // The host list was switched on or off in its dialog.
    void hostListChanged(bool before, bool after) { control_.hostListChanged(before, after); }

    // Ends every monitoring thread; returns when they have ended.
    void stop();

    // For tests and the command line.
    [[nodiscard]] bool samplerRunning() const { return threads_.samplerRunning(); }
    [[nodiscard]] bool stopRequested() const { return threads_.stopRequested(); }
    [[nodiscard]] bool hasNetwork() const { return counters_.hasNetwork(); }
    [[nodiscard]] BoxContents boxContents(InstanceBox box) const { return boxes_.contents(box); }
    [[nodiscard]] BoxContents top10Contents() const { return boxes_.top10Contents(); }
    // The Top 10 of the last presented sample (name, value), in shown order.
    [[nodiscard]] std::vector<std::pair<std::string, std::int64_t>> lastTop10() const {
        return sampler_.lastTop10();
    }
    // The last half hour of presented samples of the connected host.
    [[nodiscard]] SampleHistory& history() { return history_; }
    [[nodiscard]] const SampleHistory& history() const { return history_; }
    // Number of monitoring threads still alive.
    [[nodiscard]] std::size_t liveThreads() const { return threads_.liveThreads(); }
    // Runs `observer` each time a monitoring thread has ended (after liveThreads() fell);
    // set before the first connection.
    void setThreadEndObserver(std::function<void()> observer) {
        threads_.setEndObserver(std::move(observer));
    }

    // Runs one cycle; 0 done or stopped during the wait, -1 stopped at its start or failed.
    int sampleCycle(std::stop_token stop) { return sampler_.sampleCycle(stop); }

private:
    // `enough`, when set, ends the sampling after the cycle in which it became true.
    void connectAndMonitor(std::string hostText, std::uint64_t generation, std::stop_token stop,
                           const std::function<bool()>& enough);
    void showConnecting();
    bool takeOverFromPreviousLoop(const CounterSet& fresh, std::uint64_t generation,
                                  std::stop_token stop);
    void applyStoredSelections();
    void applyChosenInstances();
    bool firstSampleConfirms(std::stop_token stop);
    void sampleUntilEnded(std::stop_token stop, const std::function<bool()>& enough);

    Deps d_;
    ConnectionCounters counters_;
    CounterPaths paths_;
    BoxModels boxes_;
    ProblemReporter problems_;
    ConnectionControl control_;
    HostConnector connector_;
    SampleHistory history_;
    Sampler sampler_;

    mutable std::mutex selectionsMutex_;
    std::function<InstanceSelections(std::int32_t)> hostListSelections_;
    std::vector<InstanceBox> unmatchedChoices_;  // under selectionsMutex_

    // Last, so that its threads end before the parts they use.
    MonitorThreads threads_;
};

}  // namespace velkaro
