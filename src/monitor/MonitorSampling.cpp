// The sample cycle of a connection: two collections QueryInterval seconds apart, the
// values scaled into MonitorState, the Top 10, and the synchronous presentation.
#include <fmt/format.h>

#include "base/AppSettings.h"
#include "base/TrayNotices.h"
#include "monitor/HostInformation.h"
#include "monitor/MonitorEngine.h"
#include "monitor/MonitorMessages.h"
#include "monitor/SamplePresenter.h"
#include "platform/time/Clock.h"
#include "records/EventLog.h"

namespace velkaro {

namespace m = messages;
using perf::Status;

namespace {

// Both the instance listing and the added counters use this index, so the names found belong to
// the object being measured.
constexpr std::uint32_t kProcess = 230;

// Matches anywhere in the name and respects case, so "_Total" is left out of the Top 10 while
// "total" would stay in.
bool isSkippedProcess(const std::string& name) {
    return name.find("Total") != std::string::npos || name.find("Idle") != std::string::npos;
}

}  // namespace

void MonitorEngine::problem(const char* event, const char* message, Status status) {
    d_.log.write(EventCategory::Problem, event, {d_.state.hostName(), d_.state.hostAddress()});
    reportProblem(formatMessage(message, {std::int64_t{status}}));
}

// After a good cycle samplerRunning_ stays 1, so whoever waits for the loop to end goes on waiting
// until a later call finds the stop request or a cycle fails.
int MonitorEngine::sampleCycle(std::stop_token stop) {
    if (stopRequested_.load() == 1) {
        samplerRunning_ = 0;
        return -1;
    }
    samplerRunning_ = 1;
    if (collectSample(stop) == 0) {
        d_.state.advanceTotals();
        return 0;
    }
    d_.view.showStatus(m::kNotConnected);
    clearDisplay();
    // Cleared last, so a connection waiting for this flag finds the status and display already
    // reset.
    samplerRunning_ = 0;
    return -1;
}

// Adds one counter per listed process to the connection's query, with names and handles paired by
// index. It is all or nothing: one refused counter empties the list and reports the connection as
// lost.
bool MonitorEngine::setUpTop10(TopProcessList& list, bool& failed) {
    failed = false;
    const std::string machine = d_.state.hostAddress();
    d_.source.enumObjects(machine);
    std::vector<std::string> instances;
    std::vector<std::string> counterNames;
    const Status s =
        d_.source.enumObjectItems(machine, counterName(machine, kProcess), instances, counterNames);
    if (s != perf::kSuccess && s != perf::PDH_MORE_DATA) {
        problem(m::kEventLostEnum, m::kLostEnum, s);
        failed = true;
        return false;
    }
    const Top10Metric metric = Top10Metric::fromItemText(top10Box_.selectedText().value_or(""));
    // Kept with the list so that readTop10 scales by the metric these counters were added for,
    // even if another one is picked during the wait.
    list.counterIndexText = metric.counterIndex;
    perf::QueryHandle query = 0;
    {
        std::lock_guard lock(countersMutex_);
        query = counters_.query;
    }
    for (const std::string& name : instances) {
        if (isSkippedProcess(name)) {
            continue;
        }
        perf::CounterHandle handle = 0;
        const Status added = addCounter(query, machine, kProcess, metric.index(), name, handle);
        if (added != perf::kSuccess) {
            // Handles added so far belong to the shared query and would stay in it after the list
            // is dropped, so they are removed first.
            for (perf::CounterHandle h : list.handles) {
                d_.source.removeCounter(h);
            }
            list = TopProcessList{};
            problem(m::kEventLostAdd, m::kLostAddCounter, added);
            failed = true;
            return false;
        }
        list.names.push_back(name);
        list.handles.push_back(handle);
    }
    list.values.assign(list.names.size(), 0);
    return true;
}

// Uses up the list's handles: each is read once and removed, because the next cycle lists the
// processes afresh and adds its own counters.
void MonitorEngine::readTop10(TopProcessList& list) {
    for (std::size_t i = 0; i < list.count(); ++i) {
        std::int64_t value = 0;
        // A process that ended between enumeration and collection counts as 0.
        if (d_.source.formattedLarge(list.handles[i], value) != perf::kSuccess) {
            value = 0;
        }
        list.values[i] = value;
        d_.source.removeCounter(list.handles[i]);
    }
    // The sort below swaps only values and names, so handles kept here would no longer match their
    // index.
    list.handles.clear();
    if (Top10Metric{list.counterIndexText}.dividedBy1024()) {
        for (std::int64_t& v : list.values) {
            // Whole-number division before sorting: 2047 and 1024 both become 1 and then rank as
            // equals.
            v /= 1024;
        }
    }
    // This exchange order is also what fixes the order of equal values.
    const std::size_t n = list.count();
    // Sorts in descending order; after pass i the entries 0 to i are in order. With 2, 1, 3: pass
    // 0 gives 1, 2, 3, pass 1 gives 2, 1, 3, and pass 2 gives 3, 2, 1.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (list.values[i] > list.values[j]) {
                std::swap(list.values[i], list.values[j]);
                std::swap(list.names[i], list.names[j]);
            }
        }
    }
}

// Turns the collected counters into one ResourceSample. A failed processor load rejects the whole
// sample before anything is stored; the other readings fall back to 0.
void MonitorEngine::readValues(const CounterSet& c, bool& cpuFailed, Status& status) {
    auto read = [&](perf::CounterHandle h) {
        std::int64_t v = 0;
        if (d_.source.formattedLarge(h, v) != perf::kSuccess) {
            v = 0;
        }
        return v;
    };
    const std::int64_t uptimeSeconds = read(c.uptime);
    // Stays 1 until both the current values and the totals hold this sample, so every way out from
    // here has to set it back to 0.
    d_.state.sampleUpdating = 1;
    ResourceSample s;
    status = d_.source.formattedLarge(c.cpuLoad, s.cpuLoad);
    if (status != perf::kSuccess) {
        cpuFailed = true;
        d_.state.sampleUpdating = 0;
        return;
    }
    cpuFailed = false;
    s.processes = read(c.processes) + (c.processesFromObjects ? 1 : 0);
    s.threads = read(c.threads);
    // Divides by 1024 * 1024 and drops the remainder: 5368709120 becomes 5120.
    s.memUsed = read(c.memUsed) / 1048576;
    s.memPages = read(c.memPages);
    s.memPagefile = read(c.memPagefile);
    s.diskReadRate = read(c.diskReadRate) / 1024;
    s.diskWriteRate = read(c.diskWriteRate) / 1024;
    s.diskReadBusy = read(c.diskReadBusy);
    s.diskWriteBusy = read(c.diskWriteBusy);
    if (c.hasNetwork) {
        s.netReceive = read(c.netReceive) / 1024;
        s.netSend = read(c.netSend) / 1024;
    }
    d_.state.setCurrent(s);
    d_.state.addToTotals(s);
    d_.state.sampleUpdating = 0;
    d_.state.setUptime(UptimeParts::fromSeconds(uptimeSeconds));
}

// Rate counters need two collections to yield a value, so the Top 10 counters are added before the
// first one and everything is read after the second.
int MonitorEngine::collectSample(std::stop_token stop) {
    const AppSettings& settings = d_.settings;
    // Decided once per cycle, so minimising the window or changing the setting during the wait
    // cannot separate the list from the steps that use it.
    const bool withTop10 = settings.statistics.top10Active.load() == 1 &&
                           !(d_.view.iconized() && settings.statistics.top10MinDis.load() == 1);
    TopProcessList list;
    if (withTop10) {
        bool failed = false;
        if (!setUpTop10(list, failed)) {
            return -1;
        }
    }
    auto collect = [&]() {
        perf::QueryHandle query = 0;
        {
            std::lock_guard lock(countersMutex_);
            query = counters_.query;
        }
        const Status s = d_.source.collectQueryData(query);
        if (s != perf::kSuccess) {
            problem(m::kEventLostCollect, m::kLostCollect, s);
            return false;
        }
        return true;
    };
    if (!collect()) {
        return -1;
    }
    // The wait is cut into 100 ms steps so that a newer connection takes over quickly.
    const std::uint32_t steps = settings.effectiveQueryInterval() * 10;
    // Ten steps per second of interval: an interval of 5 gives 50 steps of 100 ms. Both stop
    // signals are checked after each step.
    for (std::uint32_t i = 0; i < steps; ++i) {
        d_.clock.sleepFor(std::chrono::milliseconds(100), stop);
        if (stopRequested_.load() == 1 || stop.stop_requested()) {
            for (perf::CounterHandle h : list.handles) {
                d_.source.removeCounter(h);
            }
            // A stop is not a failure: 0 keeps sampleCycle from showing "Not connected..." and
            // clearing the display. No values were read, so the current sample stays as it was.
            return 0;
        }
    }
    if (!collect()) {
        return -1;
    }
    if (withTop10) {
        readTop10(list);
    }
    CounterSet counters;
    {
        // Copies the whole set, so all readings use handles from one connection and the lock is
        // not held during the PDH calls.
        std::lock_guard lock(countersMutex_);
        counters = counters_;
    }
    bool cpuFailed = false;
    Status status = perf::kSuccess;
    readValues(counters, cpuFailed, status);
    if (cpuFailed) {
        problem(m::kEventLostFormatted, m::kLostFormatted, status);
        return -1;
    }
    // A stop that arrived while reading suppresses the presentation, though the values are already
    // stored in the state.
    if (stopRequested_.load() == 0) {
        presentSample(withTop10, list);
    }
    d_.state.sampleValid = 1;
    return 0;
}

void MonitorEngine::presentSample(bool withTop10, const TopProcessList& list) {
    const MonitorSnapshot snap = d_.state.snapshot();
    SamplePresentation p =
        buildPresentation(snap, d_.settings.statistics.averageActive.load() == 1, hasNetwork());
    d_.tray.setTooltip(p.uptime);
    p.withTop10 = withTop10;
    std::vector<std::pair<std::string, std::int64_t>> top;
    if (withTop10) {
        for (std::size_t i = 0; i < list.count() && i < 10; ++i) {
            p.top10Names.push_back(list.names[i]);
            // The shown text takes the low 32 bits as a signed number, so 4294967301 appears as 5;
            // lastTop10_ keeps the full value.
            p.top10Values.push_back(fmt::to_string(static_cast<std::int32_t>(
                static_cast<std::uint32_t>(list.values[i] & 0xFFFFFFFF))));
            top.emplace_back(list.names[i], list.values[i]);
        }
    }
    {
        // Replaced even when the Top 10 is off, so an older list does not outlive the sample it
        // came from.
        std::lock_guard lock(top10Mutex_);
        lastTop10_ = std::move(top);
    }
    d_.view.presentSample(p);
    if (d_.settings.report.reportActive.load() == 1) {
        std::function<void()> check;
        {
            // The check is copied and then called without the lock, so it can run long or replace
            // the hook without blocking on this mutex.
            std::lock_guard lock(hooksMutex_);
            check = reportCheck_;
        }
        if (check) {
            check();
        }
    }
}

}  // namespace velkaro
