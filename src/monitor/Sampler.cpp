#include "monitor/Sampler.h"

#include <algorithm>
#include <chrono>
#include <stop_token>
#include <unordered_map>

#include "base/AppSettings.h"
#include "base/TrayNotices.h"
#include "monitor/BoxModels.h"
#include "monitor/ConnectionControl.h"
#include "monitor/ConnectionCounters.h"
#include "monitor/CounterPaths.h"
#include "monitor/CulpritCollector.h"
#include "monitor/CulpritCounters.h"
#include "monitor/MonitorMessages.h"
#include "monitor/MonitorState.h"
#include "monitor/MonitorThreads.h"
#include "monitor/ProblemReporter.h"
#include "monitor/SampleHistory.h"
#include "monitor/SamplePresenter.h"
#include "monitor/SampleReading.h"
#include "monitor/Top10Order.h"
#include "platform/perf/CounterNames.h"
#include "platform/time/Clock.h"

namespace velkaro {

namespace m = messages;
namespace ix = perf::index;
using perf::Status;

namespace {

bool isSkippedProcess(const std::string& name) {
    return isAggregateProcess(name);
}

// The Top 10 rows shown; readTop10 copies the names of these only.
constexpr std::size_t kShownRows = 10;

}  // namespace

void Sampler::setReportCheck(std::function<void()> check) {
    std::lock_guard lock(checkMutex_);
    reportCheck_ = std::move(check);
}

std::vector<std::pair<std::string, std::int64_t>> Sampler::lastTop10() const {
    std::lock_guard lock(top10Mutex_);
    return lastTop10_;
}

int Sampler::sampleCycle(std::stop_token stop) {
    if (d_.threads.stopRequested()) {
        // The Top 10 counters kept for this cycle go before the next connection starts.
        endLoop();
        return -1;
    }
    d_.threads.setSamplerRunning(true);
    if (collectSample(stop) == 0) {
        d_.state.advanceTotals();
        return 0;
    }
    d_.state.connectionNumber.fetch_add(1);  // the host is lost
    d_.view.showStatus(m::kNotConnected);
    d_.control.clearDisplay();
    d_.threads.setSamplerRunning(false);
    return -1;
}

void Sampler::endLoop() {
    dropTop10();
    last_.usable = false;
    d_.threads.setSamplerRunning(false);
}

int Sampler::collectSample(std::stop_token stop) {
    const bool withTop10 = wantsTop10();
    const std::string indexText =
        withTop10 ? Top10Metric::fromItemText(d_.boxes.top10Text()).counterIndex : std::string();
    const int rc = collectBoth(stop, withTop10, indexText);
    if (rc != 0 || !last_.usable) {
        // Failed or stopped: the next cycle, if any, starts afresh.
        dropTop10();
        last_.usable = false;
    }
    return rc;
}

int Sampler::collectBoth(std::stop_token stop, bool withTop10, const std::string& indexText) {
    // Culprit counters are added for one cycle and need both of its collections, so a
    // cycle that reads them starts afresh.
    const std::vector<CulpritMetric> culpritMetrics =
        withTop10 ? wantedCulprits() : std::vector<CulpritMetric>{};
    const bool reuse = culpritMetrics.empty() && canReuse(withTop10, indexText);
    last_.usable = false;
    CulpritCounters culprits(d_.source, d_.paths);
    if (!reuse) {
        releaseTop10(kept_);
        // Culprits are added by process name, so they need the names listed beforehand.
        if (withTop10 && !setUpTop10(kept_, indexText, culpritMetrics.empty())) {
            return -1;
        }
        if (!culpritMetrics.empty()) {
            culprits.add(d_.counters.query(), d_.state.hostAddress(), kept_.names, culpritMetrics);
        }
        if (!collectQueryData()) {
            return -1;
        }
    }
    if (waitStopped(stop)) {
        return 0;
    }
    // Processes that started since the last listing join here; their first value is read
    // after the collection below, so their rates read 0 this once.
    if (withTop10 && reuse && !refreshTop10(kept_)) {
        return -1;
    }
    if (!collectQueryData()) {
        return -1;
    }
    rememberCollection(withTop10, indexText);
    TopProcessList shown;
    if (withTop10) {
        shown = readTop10(kept_);
    }
    if (!readValues(d_.counters.copy(), culprits.read())) {
        last_.usable = false;
        return -1;
    }
    if (!d_.threads.stopRequested()) {
        presentSample(withTop10, shown);
    }
    d_.state.markSampleValid();
    return 0;
}

bool Sampler::canReuse(bool withTop10, const std::string& indexText) const {
    if (!last_.usable || last_.query != d_.counters.query() ||
        last_.countersGeneration != d_.counters.generation() || last_.withTop10 != withTop10 ||
        last_.counterIndexText != indexText) {
        return false;
    }
    // A long presentation (a message box) leaves too old a collection to start from.
    const auto limit = std::chrono::milliseconds(d_.settings.effectiveQueryInterval() * 1500);
    return d_.clock.steadyNow() - last_.at <= limit;
}

void Sampler::rememberCollection(bool withTop10, const std::string& indexText) {
    last_.usable = true;
    last_.at = d_.clock.steadyNow();
    last_.query = d_.counters.query();
    last_.countersGeneration = d_.counters.generation();
    last_.withTop10 = withTop10;
    last_.counterIndexText = indexText;
}

// While rules are evaluated, the Top 10's reading also gives the heaviest processes of each
// culprit metric a rule watching this host may need, so a firing names them without a
// collection of its own. Where they cannot be added, a firing reads them itself.
std::vector<CulpritMetric> Sampler::wantedCulprits() const {
    std::vector<CulpritMetric> metrics;
    if (d_.settings.rules.rulesActive.load() != 1) {
        return metrics;
    }
    const std::uint32_t wanted = d_.state.culpritMetricsWanted.load();
    for (CulpritMetric m : kCulpritMetrics) {
        if ((wanted & bitOf(m)) != 0) {
            metrics.push_back(m);
        }
    }
    return metrics;
}

// No Top 10 while the window is hidden in the tray with Top10MinDis, to spare the host.
bool Sampler::wantsTop10() const {
    const AppSettings& s = d_.settings;
    return s.statistics.top10Active.load() == 1 &&
           !(d_.view.iconized() && s.statistics.top10MinDis.load() == 1);
}

bool Sampler::collectQueryData() {
    const Status s = d_.source.collectQueryData(d_.counters.query());
    if (s != perf::kSuccess) {
        d_.problems.reportLoss(m::kEventLostCollect, m::kLostCollect, s);
        return false;
    }
    return true;
}

// The wait between the collections: one sleep, ended at once by this thread's stop or by a
// newer connection asking the loop to end; true when a stop came.
bool Sampler::waitStopped(std::stop_token stop) {
    const std::chrono::milliseconds interval(
        std::chrono::seconds(d_.settings.effectiveQueryInterval()));
    std::stop_source wake;
    const std::stop_callback onStop(stop, [&wake] { wake.request_stop(); });
    const std::stop_callback onLoopStop(d_.threads.loopStop(), [&wake] { wake.request_stop(); });
    d_.clock.sleepFor(interval, wake.get_token());
    return d_.threads.stopRequested() || stop.stop_requested();
}

// The process names of the host, less "_Total" and "Idle", in the host's order.
bool Sampler::listProcesses(std::vector<std::string>& names) {
    const std::string machine = d_.state.hostAddress();
    d_.source.enumObjects(machine);
    std::vector<std::string> instances;
    const Status listed = d_.paths.enumInstances(machine, ix::Process, instances);
    if (listed != perf::kSuccess) {
        d_.problems.reportLoss(m::kEventLostEnum, m::kLostEnum, listed);
        return false;
    }
    names.clear();
    for (std::string& name : instances) {
        if (!isSkippedProcess(name)) {
            names.push_back(std::move(name));
        }
    }
    return true;
}

bool Sampler::setUpTop10(TopProcessList& list, const std::string& indexText, bool oneCounter) {
    list = TopProcessList{};
    list.counterIndexText = indexText;
    const std::string host = d_.state.hostAddress();
    const std::uint32_t counter = Top10Metric{indexText}.index();
    CounterPaths::ForInstances paths = d_.paths.forInstances(host, ix::Process, counter);
    const perf::QueryHandle query = d_.counters.query();
    if (oneCounter && d_.source.collectsEveryProcess(host)) {
        // Each collection then finds the processes itself: no listing and no counter a
        // process here, nor any to add or remove as processes come and go.
        perf::CounterHandle handle = 0;
        const Status added = paths.add(query, "*", handle);
        if (added != perf::kSuccess) {
            d_.problems.reportLoss(m::kEventLostAdd, m::kLostAddCounter, added);
            return false;
        }
        list.handles.push_back(handle);
        list.everyProcess = true;
        return true;
    }
    std::vector<std::string> names;
    if (!listProcesses(names)) {
        return false;
    }
    for (std::string& name : names) {
        perf::CounterHandle handle = 0;
        const Status added = paths.add(query, name, handle);
        if (added != perf::kSuccess) {
            releaseTop10(list);
            list = TopProcessList{};
            d_.problems.reportLoss(m::kEventLostAdd, m::kLostAddCounter, added);
            return false;
        }
        list.names.push_back(std::move(name));
        list.handles.push_back(handle);
    }
    return true;
}

// Brings the kept counters to the host's current process list: a name still listed keeps
// its counter, a new one gets one, the counters of names gone are removed. The list takes
// the host's order, as a fresh set-up would.
bool Sampler::refreshTop10(TopProcessList& list) {
    if (list.everyProcess) {
        return true;
    }
    std::vector<std::string> names;
    if (!listProcesses(names)) {
        return false;
    }
    std::unordered_multimap<std::string, perf::CounterHandle> held;
    held.reserve(list.count());
    for (std::size_t i = 0; i < list.count(); ++i) {
        held.emplace(std::move(list.names[i]), list.handles[i]);
    }
    const std::uint32_t counter = Top10Metric{list.counterIndexText}.index();
    CounterPaths::ForInstances paths =
        d_.paths.forInstances(d_.state.hostAddress(), ix::Process, counter);
    const perf::QueryHandle query = d_.counters.query();
    TopProcessList fresh;
    fresh.counterIndexText = list.counterIndexText;
    fresh.names.reserve(names.size());
    fresh.handles.reserve(names.size());
    Status failed = perf::kSuccess;
    for (std::string& name : names) {
        perf::CounterHandle handle = 0;
        if (auto it = held.find(name); it != held.end()) {
            handle = it->second;
            held.erase(it);
        } else {
            failed = paths.add(query, name, handle);
            if (failed != perf::kSuccess) {
                break;
            }
        }
        fresh.names.push_back(std::move(name));
        fresh.handles.push_back(handle);
    }
    for (const auto& [name, handle] : held) {
        d_.source.removeCounter(handle);
    }
    list = std::move(fresh);
    if (failed != perf::kSuccess) {
        d_.problems.reportLoss(m::kEventLostAdd, m::kLostAddCounter, failed);
        return false;
    }
    return true;
}

// When the engine goes down the kept counters are let go unremoved: the stop closes their
// query next, which ends them all at once (a one-off velkaro-cli top holds one a process).
void Sampler::dropTop10() {
    if (d_.threads.shuttingDown()) {
        kept_ = TopProcessList{};
    } else {
        releaseTop10(kept_);
    }
}

void Sampler::releaseTop10(TopProcessList& list) {
    // Newest first, the order in which a source drops counters cheapest.
    for (auto h = list.handles.rbegin(); h != list.handles.rend(); ++h) {
        d_.source.removeCounter(*h);
    }
    list = TopProcessList{};
}

// The values of the kept counters, scaled and sorted; the first ten, with their names, are
// the rows shown. The counters stay.
TopProcessList Sampler::readTop10(const TopProcessList& list) {
    std::vector<perf::InstanceValue> every;
    std::vector<std::int64_t> values;
    if (list.everyProcess) {
        every = readEveryProcess(list.handles.front());
        values.reserve(every.size());
        for (const perf::InstanceValue& row : every) {
            values.push_back(row.value);
        }
    } else {
        values.resize(list.count());
        for (std::size_t i = 0; i < list.count(); ++i) {
            // A process that ended between enumeration and collection counts as 0.
            values[i] = readOrZero(list.handles[i]);
        }
    }
    if (Top10Metric{list.counterIndexText}.dividedBy1024()) {
        for (std::int64_t& v : values) {
            v /= 1024;
        }
    }
    const std::vector<std::size_t> order = exchangeOrder(values);
    TopProcessList shown;
    shown.counterIndexText = list.counterIndexText;
    for (std::size_t k = 0; k < order.size() && k < kShownRows; ++k) {
        if (list.everyProcess) {
            shown.names.push_back(std::move(every[order[k]].name));
        } else {
            shown.names.push_back(list.names[order[k]]);
        }
        shown.values.push_back(values[order[k]]);
    }
    return shown;
}

std::vector<perf::InstanceValue> Sampler::readEveryProcess(perf::CounterHandle handle) {
    std::vector<perf::InstanceValue> rows;
    if (d_.source.formattedArray(handle, rows) != perf::kSuccess) {
        rows.clear();  // no values yet, or the counter is gone: an empty list, not a stale one
    }
    std::erase_if(rows, [](const perf::InstanceValue& row) { return isSkippedProcess(row.name); });
    return rows;
}

std::int64_t Sampler::readOrZero(perf::CounterHandle handle) {
    std::int64_t value = 0;
    if (d_.source.formattedLarge(handle, value) != perf::kSuccess) {
        value = 0;
    }
    return value;
}

// Only the processor load is checked: it is how a lost host shows itself here.
bool Sampler::readValues(const CounterSet& c, ProcessReadings readings) {
    std::int64_t uptimeSeconds = 0;
    d_.state.sampleUpdating = 1;
    ResourceSample s;
    const Status cpu = readResourceSample(d_.source, c, s, uptimeSeconds);
    if (cpu != perf::kSuccess) {
        d_.state.sampleUpdating = 0;
        d_.problems.reportLoss(m::kEventLostFormatted, m::kLostFormatted, cpu);
        return false;
    }
    d_.state.setProcessReadings(std::move(readings));
    std::int64_t inUse = 0;
    memoryInUse_ = d_.source.formattedLarge(c.memInUse, inUse) == perf::kSuccess
                       ? static_cast<int>(std::clamp<std::int64_t>(inUse, 0, 100))
                       : -1;
    d_.state.setCurrent(s);
    d_.state.addToTotals(s);
    d_.state.sampleUpdating = 0;
    d_.state.setUptime(UptimeParts::fromSeconds(uptimeSeconds));
    return true;
}

void Sampler::presentSample(bool withTop10, const TopProcessList& list) {
    const MonitorSnapshot snap = d_.state.snapshot();
    SamplePresentation p = buildPresentation(snap, d_.settings.statistics.averageActive.load() == 1,
                                             d_.counters.hasNetwork());
    d_.tray.setTooltip(p.uptime);
    showLoadInTray(snap.current);
    p.withTop10 = withTop10;
    std::vector<std::pair<std::string, std::int64_t>> top;
    if (withTop10) {
        for (std::size_t i = 0; i < list.count() && i < kShownRows; ++i) {
            p.top10Names.push_back(list.names[i]);
            p.top10Values.push_back(shownNumber(list.values[i]));
            top.emplace_back(list.names[i], list.values[i]);
        }
    }
    {
        std::lock_guard lock(top10Mutex_);
        lastTop10_ = std::move(top);
    }
    d_.view.presentSample(p);
    d_.history.add(snap.hostName, snap.hostAddress, d_.clock.steadyNow(), d_.clock.wallNow(),
                   snap.current);
    if (d_.settings.report.reportActive.load() == 1) {
        runReportCheck();
    }
}

// The current values, whatever the window shows: the icon is about the host now. With the
// bars off the tray is told once, not every sample.
void Sampler::showLoadInTray(const ResourceSample& sample) {
    if (d_.settings.general.trayLoadIcon.load() == 1) {
        d_.tray.showLoad(static_cast<int>(std::clamp<std::int64_t>(sample.cpuLoad, 0, 100)),
                         memoryInUse_);
        loadShown_ = true;
    } else if (loadShown_) {
        d_.tray.showNoLoad();
        loadShown_ = false;
    }
}

void Sampler::runReportCheck() {
    std::function<void()> check;
    {
        std::lock_guard lock(checkMutex_);
        check = reportCheck_;
    }
    if (check) {
        check();
    }
}

}  // namespace velkaro
