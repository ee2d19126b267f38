#include "monitor/Sampler.h"

#include <algorithm>

#include "base/AppSettings.h"
#include "base/TrayNotices.h"
#include "monitor/BoxModels.h"
#include "monitor/ConnectionControl.h"
#include "monitor/ConnectionCounters.h"
#include "monitor/CounterPaths.h"
#include "monitor/MonitorMessages.h"
#include "monitor/MonitorState.h"
#include "monitor/MonitorThreads.h"
#include "monitor/ProblemReporter.h"
#include "monitor/SampleHistory.h"
#include "monitor/SamplePresenter.h"
#include "platform/perf/CounterNames.h"
#include "platform/time/Clock.h"

namespace velkaro {

namespace m = messages;
namespace ix = perf::index;
using perf::Status;

namespace {

bool isSkippedProcess(const std::string& name) {
    return name.find("Total") != std::string::npos || name.find("Idle") != std::string::npos;
}

// By value, descending. This exchange order is also what fixes the order of equal values.
void sortByValue(TopProcessList& list) {
    const std::size_t n = list.count();
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            if (list.values[i] > list.values[j]) {
                std::swap(list.values[i], list.values[j]);
                std::swap(list.names[i], list.names[j]);
            }
        }
    }
}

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
        d_.threads.setSamplerRunning(false);
        return -1;
    }
    d_.threads.setSamplerRunning(true);
    if (collectSample(stop) == 0) {
        d_.state.advanceTotals();
        return 0;
    }
    d_.view.showStatus(m::kNotConnected);
    d_.control.clearDisplay();
    d_.threads.setSamplerRunning(false);
    return -1;
}

int Sampler::collectSample(std::stop_token stop) {
    const bool withTop10 = wantsTop10();
    TopProcessList list;
    if (withTop10 && !setUpTop10(list)) {
        return -1;
    }
    if (!collectQueryData()) {
        return -1;
    }
    if (waitStopped(stop)) {
        releaseTop10(list);
        return 0;
    }
    if (!collectQueryData()) {
        return -1;
    }
    if (withTop10) {
        readTop10(list);
    }
    if (!readValues(d_.counters.copy())) {
        return -1;
    }
    if (!d_.threads.stopRequested()) {
        presentSample(withTop10, list);
    }
    d_.state.sampleValid = 1;
    return 0;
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

// The wait between the collections, cut into 100 ms steps so that a newer connection takes
// over quickly; true when a stop came.
bool Sampler::waitStopped(std::stop_token stop) {
    const std::uint32_t steps = d_.settings.effectiveQueryInterval() * 10;
    for (std::uint32_t i = 0; i < steps; ++i) {
        d_.clock.sleepFor(std::chrono::milliseconds(100), stop);
        if (d_.threads.stopRequested() || stop.stop_requested()) {
            return true;
        }
    }
    return false;
}

bool Sampler::setUpTop10(TopProcessList& list) {
    const std::string machine = d_.state.hostAddress();
    d_.source.enumObjects(machine);
    std::vector<std::string> instances;
    const Status listed = d_.paths.enumInstances(machine, ix::Process, instances);
    if (listed != perf::kSuccess) {
        d_.problems.reportLoss(m::kEventLostEnum, m::kLostEnum, listed);
        return false;
    }
    const Top10Metric metric = Top10Metric::fromItemText(d_.boxes.top10Text());
    list.counterIndexText = metric.counterIndex;
    const perf::QueryHandle query = d_.counters.query();
    for (const std::string& name : instances) {
        if (isSkippedProcess(name)) {
            continue;
        }
        perf::CounterHandle handle = 0;
        const Status added =
            d_.paths.addCounter(query, machine, ix::Process, metric.index(), name, handle);
        if (added != perf::kSuccess) {
            releaseTop10(list);
            list = TopProcessList{};
            d_.problems.reportLoss(m::kEventLostAdd, m::kLostAddCounter, added);
            return false;
        }
        list.names.push_back(name);
        list.handles.push_back(handle);
    }
    list.values.assign(list.names.size(), 0);
    return true;
}

void Sampler::releaseTop10(TopProcessList& list) {
    for (perf::CounterHandle h : list.handles) {
        d_.source.removeCounter(h);
    }
    list.handles.clear();
}

void Sampler::readTop10(TopProcessList& list) {
    for (std::size_t i = 0; i < list.count(); ++i) {
        // A process that ended between enumeration and collection counts as 0.
        list.values[i] = readOrZero(list.handles[i]);
    }
    releaseTop10(list);
    if (Top10Metric{list.counterIndexText}.dividedBy1024()) {
        for (std::int64_t& v : list.values) {
            v /= 1024;
        }
    }
    sortByValue(list);
}

std::int64_t Sampler::readOrZero(perf::CounterHandle handle) {
    std::int64_t value = 0;
    if (d_.source.formattedLarge(handle, value) != perf::kSuccess) {
        value = 0;
    }
    return value;
}

// Only the processor load is checked: it is how a lost host shows itself here.
bool Sampler::readValues(const CounterSet& c) {
    const std::int64_t uptimeSeconds = readOrZero(c.uptime);
    d_.state.sampleUpdating = 1;
    ResourceSample s;
    const Status cpu = d_.source.formattedLarge(c.cpuLoad, s.cpuLoad);
    if (cpu != perf::kSuccess) {
        d_.state.sampleUpdating = 0;
        d_.problems.reportLoss(m::kEventLostFormatted, m::kLostFormatted, cpu);
        return false;
    }
    s.processes = readOrZero(c.processes) + (c.processesFromObjects ? 1 : 0);
    s.threads = readOrZero(c.threads);
    s.memUsed = readOrZero(c.memUsed) / 1048576;
    s.memPages = readOrZero(c.memPages);
    s.memPagefile = readOrZero(c.memPagefile);
    s.diskReadRate = readOrZero(c.diskReadRate) / 1024;
    s.diskWriteRate = readOrZero(c.diskWriteRate) / 1024;
    s.diskReadBusy = readOrZero(c.diskReadBusy);
    s.diskWriteBusy = readOrZero(c.diskWriteBusy);
    if (c.hasNetwork) {
        s.netReceive = readOrZero(c.netReceive) / 1024;
        s.netSend = readOrZero(c.netSend) / 1024;
    }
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
        for (std::size_t i = 0; i < list.count() && i < 10; ++i) {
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

// The current values, whatever the window shows: the icon is about the host now.
void Sampler::showLoadInTray(const ResourceSample& sample) {
    if (d_.settings.general.trayLoadIcon.load() == 1) {
        d_.tray.showLoad(static_cast<int>(std::clamp<std::int64_t>(sample.cpuLoad, 0, 100)),
                         memoryInUse_);
    } else {
        d_.tray.showNoLoad();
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
