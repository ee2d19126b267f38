#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "monitor/CounterSet.h"
#include "monitor/MonitorView.h"

namespace velkaro {

class BoxModels;
class ConnectionControl;
class CounterPaths;
class EventLog;
class MonitorState;
class ProblemReporter;
namespace net {
class Resolver;
}

// Sets up a host for monitoring: resolves its name, connects to its performance data and
// builds the query and counters of the connection, filling the instance boxes and the
// Top 10 box on the way. Also builds a box's counters again for another instance.
class HostConnector {
public:
    struct Deps {
        perf::Source& source;
        net::Resolver& resolver;
        EventLog& log;
        MonitorView& view;
        MonitorState& state;
        CounterPaths& paths;
        BoxModels& boxes;
        ProblemReporter& problems;
        ConnectionControl& control;
    };

    explicit HostConnector(Deps deps) : d_(deps) {}

    // 0 with `addressText` found (and `hostText` named when an address was typed), or -1
    // after the failure was reported and posted.
    int resolveHost(std::string& hostText, std::string& addressText);
    // Connects and builds `fresh`; false after a failure was reported and posted, with
    // nothing left open.
    bool buildCounters(const std::string& hostText, const std::string& addressText,
                       CounterSet& fresh);
    // Closes the query of counters that will not be used.
    void abandon(CounterSet& fresh);
    // With `on`, later connections add only what the Top 10 needs beside it: the uptime, the
    // processor load a sample stands on, and the probe of the IO items. The memory, paging,
    // disk and network counters, and the listing of disks and interfaces, are left out.
    void setTop10Only(bool on) { top10Only_.store(on); }
    // The counters of `box` removed and added again for the instance that `text` shows.
    void changeInstance(InstanceBox box, const std::string& text, const std::string& machine,
                        CounterSet& counters);

private:
    bool openQuery(const std::string& hostText, const std::string& addressText, CounterSet& fresh);
    void failConnection(const std::string& event, const std::string& message);
    std::vector<std::string> instancesOf(const std::string& machine, std::uint32_t object);
    void addSystemCounters(const std::string& machine, CounterSet& c);
    // Whether the counters a box's counters replace are removed first.
    enum class Previous { None, Remove };
    void addBoxCounters(InstanceBox box, const std::string& machine, const std::string& instance,
                        CounterSet& c, Previous previous);
    void setUpNetwork(const std::string& machine, CounterSet& c);
    void probeIoCounters(const std::string& machine, perf::QueryHandle query);

    Deps d_;
    std::atomic<bool> top10Only_{false};
};

}  // namespace velkaro
