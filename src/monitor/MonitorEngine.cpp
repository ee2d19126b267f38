#include "monitor/MonitorEngine.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/AppSettings.h"
#include "base/Prompt.h"
#include "base/RegistryKey.h"
#include "base/RegistryLayout.h"
#include "base/TrayNotices.h"
#include "monitor/HostInformation.h"
#include "monitor/MonitorMessages.h"
#include "platform/net/Resolver.h"
#include "platform/time/Clock.h"
#include "records/EventLog.h"

namespace velkaro {

namespace m = messages;
using perf::Status;

namespace {

constexpr std::uint32_t kSystem = 2;
constexpr std::uint32_t kMemory = 4;
constexpr std::uint32_t kProcess = 230;
constexpr std::uint32_t kPhysicalDisk = 234;
constexpr std::uint32_t kProcessor = 238;
constexpr std::uint32_t kObjects = 260;
constexpr std::uint32_t kNetworkInterface = 510;
constexpr std::uint32_t kPagingFile = 700;
const std::optional<std::string> kTotal = std::string("_Total");
const std::optional<std::string> kNoInstance = std::nullopt;

bool contains(const std::string& text, std::string_view word) {
    return text.find(word) != std::string::npos;
}

std::string replaceAll(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

// "All" in a box stands for the host's "_Total" instance.
std::string instanceFor(const std::string& boxText) {
    return boxText == "All" ? std::string("_Total") : boxText;
}

}  // namespace

MonitorEngine::MonitorEngine(Deps deps) : d_(deps) {
    for (std::string_view item : kTop10Items) {
        top10Box_.add(std::string(item));
    }
    top10Box_.select(top10Box_.findPrefix("CPU"));
}

MonitorEngine::~MonitorEngine() {
    stop();
}

void MonitorEngine::setHostListSelections(
    std::function<MonitorSelections(std::int32_t entry)> provider) {
    std::lock_guard lock(hooksMutex_);
    hostListSelections_ = std::move(provider);
}

void MonitorEngine::setReportCheck(std::function<void()> check) {
    std::lock_guard lock(hooksMutex_);
    reportCheck_ = std::move(check);
}

void MonitorEngine::stop() {
    shuttingDown_ = true;
    stopRequested_ = 1;
    std::vector<Worker> workers;
    {
        std::lock_guard lock(workersMutex_);
        workers.swap(workers_);
    }
    for (Worker& w : workers) {
        w.thread.request_stop();
    }
    workers.clear();  // joins
    std::lock_guard lock(countersMutex_);
    if (counters_.open) {
        d_.source.closeQuery(counters_.query);
        counters_.open = false;
    }
}

void MonitorEngine::startConnection(const std::string& hostText) {
    if (hostText.empty() || shuttingDown_) {
        return;
    }
    std::lock_guard lock(workersMutex_);
    std::erase_if(workers_, [](const Worker& w) { return w.done->load(); });
    const std::uint64_t generation = ++generation_;
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(Worker{std::jthread([this, hostText, generation, done](std::stop_token st) {
                                  connectAndMonitor(hostText, generation, st);
                                  done->store(true);
                              }),
                              done});
}

std::size_t MonitorEngine::liveThreads() const {
    std::lock_guard lock(workersMutex_);
    return static_cast<std::size_t>(std::count_if(workers_.begin(), workers_.end(),
                                                  [](const Worker& w) { return !w.done->load(); }));
}

void MonitorEngine::postResult(int result) {
    d_.view.post([this, result] { onConnectionResult(result); });
}

void MonitorEngine::reportProblem(const std::string& text) {
    if (d_.settings.general.balloonTipsActive.load() == 1) {
        d_.tray.showBalloon(text, d_.state.hostName(), BalloonIcon::Information, 10);
    }
    // While the host list runs nobody may have to answer a box, or the round-robin stalls.
    if (d_.settings.hosts.hostListActive.load() != 1) {
        d_.prompt.show(text, PromptIcon::Error);
    }
}

void MonitorEngine::clearDisplay() {
    processorBox_.clear();
    diskBox_.clear();
    networkBox_.clear();
    d_.view.clearDisplay();
    d_.tray.setTooltip("Velkaro");
    if (stopRequested_.load() == 0) {
        d_.state.setHost("", "");
    }
}

BoxModel& MonitorEngine::boxOf(InstanceBox box) {
    switch (box) {
        case InstanceBox::Processor:
            return processorBox_;
        case InstanceBox::Disk:
            return diskBox_;
        case InstanceBox::Network:
            break;
    }
    return networkBox_;
}

const BoxModel& MonitorEngine::boxOf(InstanceBox box) const {
    return const_cast<MonitorEngine*>(this)->boxOf(box);  // NOLINT: same object, read only
}

BoxContents MonitorEngine::boxContents(InstanceBox box) const {
    return boxOf(box).contents();
}

void MonitorEngine::showBox(InstanceBox box) {
    d_.view.showInstanceBox(box, boxOf(box).contents());
}

bool MonitorEngine::hasNetwork() const {
    std::lock_guard lock(countersMutex_);
    return counters_.hasNetwork;
}

std::vector<std::pair<std::string, std::int64_t>> MonitorEngine::lastTop10() const {
    std::lock_guard lock(top10Mutex_);
    return lastTop10_;
}

std::string MonitorEngine::counterName(const std::string& machine, std::uint32_t index) {
    std::string name;
    if (d_.source.lookupNameByIndex(machine, index, name) != perf::kSuccess) {
        name.clear();  // an empty name makes the following addition fail, as it should
    }
    return name;
}

std::optional<std::vector<std::string>> MonitorEngine::enumInstances(const std::string& machine,
                                                                     std::uint32_t objectIndex) {
    std::vector<std::string> instances;
    std::vector<std::string> counters;
    const Status s =
        d_.source.enumObjectItems(machine, counterName(machine, objectIndex), instances, counters);
    if (s != perf::kSuccess && s != perf::PDH_MORE_DATA) {
        return std::nullopt;
    }
    return instances;
}

Status MonitorEngine::addCounter(perf::QueryHandle query, const std::string& machine,
                                 std::uint32_t object, std::uint32_t counter,
                                 const std::optional<std::string>& instance,
                                 perf::CounterHandle& handle) {
    const std::string objectName = counterName(machine, object);
    const std::string counterText = counterName(machine, counter);
    const std::string path =
        instance ? fmt::format("\\\\{}\\{}({})\\{}", machine, objectName, *instance, counterText)
                 : fmt::format("\\\\{}\\{}\\{}", machine, objectName, counterText);
    return d_.source.addCounter(query, path, handle);
}

int MonitorEngine::resolveHost(std::string& hostText, std::string& addressText) {
    // The socket layer needs no start-up or clean-up here, so only the look-up can fail.
    const std::optional<std::string> address = d_.resolver.resolve(hostText);
    if (!address) {
        d_.log.write(EventCategory::Problem, m::kEventUnableToResolve, {hostText});
        reportProblem(formatMessage(m::kCouldNotResolve, {hostText}));
        postResult(2);
        return -1;
    }
    addressText = *address;
    if (hostText == addressText) {
        if (std::optional<std::string> name = d_.resolver.reverse(addressText)) {
            hostText = *name;
        }
    }
    return 0;
}

void MonitorEngine::failConnection(const std::string& event, const std::string& message) {
    d_.log.write(EventCategory::Problem, "%s", {event});
    reportProblem(message);
    postResult(2);
    d_.state.connectState = ConnectState::Failed;
}

void MonitorEngine::fillInstanceBox(InstanceBox box, const std::vector<std::string>& names,
                                    bool addAllWhenMissing) {
    BoxModel& model = boxOf(box);
    for (const std::string& name : names) {
        model.add(contains(name, "Total") ? std::string("All") : name);
    }
    if (addAllWhenMissing && !model.containsPrefix("All")) {
        model.add("All");
    }
    // A host with one processor or disk shows only "All".
    if (model.size() == 2) {
        if (std::optional<int> zero = model.findPrefix("0")) {
            model.removeAt(*zero);
        }
    }
    model.select(model.findPrefix("All"));
    showBox(box);
}

void MonitorEngine::probeIoCounters(perf::QueryHandle query, const std::string& machine) {
    perf::CounterHandle probe = 0;
    const Status s = addCounter(query, machine, kProcess, 1420, kTotal, probe);
    if (s == perf::PDH_CSTATUS_NO_COUNTER) {
        for (std::string_view item : {"IO Read", "IO Write", "IO Total"}) {
            if (std::optional<int> at = top10Box_.findPrefix(item)) {
                top10Box_.removeAt(*at);
            }
        }
    } else if (s == perf::kSuccess) {
        d_.source.removeCounter(probe);
        const std::pair<std::string_view, std::string_view> items[] = {
            {"IO Read", "IO Read (kB/sec)"},
            {"IO Write", "IO Write (kB/sec)"},
            {"IO Total", "IO Total (kB/sec)"}};
        for (const auto& [prefix, text] : items) {
            if (!top10Box_.containsPrefix(prefix)) {
                top10Box_.add(std::string(text));
            }
        }
    }
}

void MonitorEngine::setTop10Choice(const std::string& itemText) {
    std::lock_guard lock(hooksMutex_);
    top10Override_ = itemText;
}

void MonitorEngine::restoreTop10Choice() {
    std::string choice;
    std::optional<std::string> override;
    {
        std::lock_guard lock(hooksMutex_);
        override = top10Override_;
    }
    if (override) {
        choice = *override;
    } else {
        RegistryKey key(d_.store);
        key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kSettings));
        key.readString("Top10Selection", choice, "CPU");
        key.close();
    }
    std::optional<int> at = top10Box_.findPrefix(choice);
    if (!at) {
        at = top10Box_.findPrefix("CPU");
    }
    top10Box_.select(at);
    d_.view.showTop10Box(top10Box_.contents());
}

void MonitorEngine::connectAndMonitor(std::string hostText, std::uint64_t generation,
                                      std::stop_token stop) {
    // 1. Ask the running sampling loop to end and show that a connection is being made.
    stopRequested_ = 1;
    d_.state.connectState = ConnectState::Connecting;
    d_.state.sampleValid = 0;
    d_.view.setConnectEnabled(false);
    clearDisplay();
    d_.view.showStatus(m::kLookingUp);

    // 2. Resolve.
    std::string addressText;
    if (resolveHost(hostText, addressText) != 0) {
        d_.state.connectState = ConnectState::Failed;
        return;
    }

    // 3. Connect to the host's performance data.
    d_.view.showStatus(formatMessage(m::kConnectingTo, {addressText}));
    if (d_.source.connectMachine(addressText) != perf::kSuccess) {
        failConnection(formatMessage(m::kEventErrorConnecting, {hostText, addressText}),
                       formatMessage(m::kUnableToConnect, {hostText}));
        return;
    }

    // 4. A new query.
    CounterSet fresh;
    if (d_.source.openQuery(fresh.query) != perf::kSuccess) {
        failConnection(formatMessage(m::kEventNoQuery, {hostText, addressText}), m::kNoQuery);
        return;
    }
    fresh.open = true;
    auto abandon = [&] { d_.source.closeQuery(fresh.query); };

    // 5, 6. The uptime counter is the one whose addition decides.
    d_.view.showStatus(formatMessage(m::kQuerying, {addressText}));
    const Status uptimeStatus =
        addCounter(fresh.query, addressText, kSystem, 674, kNoInstance, fresh.uptime);
    if (uptimeStatus != perf::kSuccess) {
        abandon();
        failConnection(formatMessage(m::kEventUnableToQuery, {hostText, addressText}),
                       formatMessage(m::kLostAddCounter, {std::int64_t{uptimeStatus}}));
        return;
    }

    // 7. Processor box.
    fillInstanceBox(InstanceBox::Processor,
                    enumInstances(addressText, kProcessor).value_or(std::vector<std::string>{}),
                    true);

    // 8. The system counters; their results show up as failed or missing values.
    const std::string& a = addressText;
    addCounter(fresh.query, a, kProcessor, 6, kTotal, fresh.cpuLoad);
    if (addCounter(fresh.query, a, kSystem, 248, kNoInstance, fresh.processes) ==
        perf::PDH_CSTATUS_NO_COUNTER) {
        addCounter(fresh.query, a, kObjects, 248, kNoInstance, fresh.processes);
        fresh.processesFromObjects = true;
    }
    addCounter(fresh.query, a, kProcess, 680, kTotal, fresh.threads);
    addCounter(fresh.query, a, kMemory, 26, kNoInstance, fresh.memUsed);
    addCounter(fresh.query, a, kMemory, 40, kNoInstance, fresh.memPages);
    addCounter(fresh.query, a, kPagingFile, 702, kTotal, fresh.memPagefile);

    // 9, 10. Disk box and counters.
    fillInstanceBox(InstanceBox::Disk,
                    enumInstances(a, kPhysicalDisk).value_or(std::vector<std::string>{}), false);
    addCounter(fresh.query, a, kPhysicalDisk, 220, kTotal, fresh.diskReadRate);
    addCounter(fresh.query, a, kPhysicalDisk, 222, kTotal, fresh.diskWriteRate);
    addCounter(fresh.query, a, kPhysicalDisk, 202, kTotal, fresh.diskReadBusy);
    addCounter(fresh.query, a, kPhysicalDisk, 204, kTotal, fresh.diskWriteBusy);

    // 11. Network: the counters watch the first interface the host lists.
    if (std::optional<std::vector<std::string>> nets = enumInstances(a, kNetworkInterface)) {
        if (!nets->empty()) {
            const std::string first = nets->front();
            addCounter(fresh.query, a, kNetworkInterface, 264, first, fresh.netReceive);
            addCounter(fresh.query, a, kNetworkInterface, 506, first, fresh.netSend);
        }
        for (const std::string& name : *nets) {
            const std::string shown = replaceAll(name, '_', '/');
            if (!contains(shown, "Loopback")) {
                networkBox_.add(shown);
            }
        }
        networkBox_.select(nets->empty()
                               ? std::nullopt
                               : networkBox_.findPrefix(replaceAll(nets->front(), '_', '/')));
        fresh.hasNetwork = true;
        showBox(InstanceBox::Network);
    }

    // 12. Does the host have per-process IO counters? Then restore the Top 10 choice.
    probeIoCounters(fresh.query, a);
    restoreTop10Choice();

    // 13. Hand-over: wait until the previous sampling loop has ended.
    while (samplerRunning_.load() != 0) {
        if (!d_.clock.sleepFor(std::chrono::milliseconds(100), stop)) {
            abandon();
            return;
        }
    }
    if (generation != generation_.load() || shuttingDown_) {
        // A newer request came while this one was being set up: it takes over.
        abandon();
        return;
    }
    stopRequested_ = 0;
    {
        std::lock_guard lock(countersMutex_);
        if (counters_.open) {
            d_.source.closeQuery(counters_.query);
        }
        counters_ = fresh;
    }
    d_.state.setHost(hostText, addressText);

    // 14. The visited host-list entry's stored choices.
    if (d_.settings.hosts.hostListActive.load() == 1) {
        std::function<MonitorSelections(std::int32_t)> provider;
        {
            std::lock_guard lock(hooksMutex_);
            provider = hostListSelections_;
        }
        if (provider) {
            const MonitorSelections sel = provider(d_.state.currentEntryIndex.load());
            const std::pair<InstanceBox, std::uint32_t> choices[] = {
                {InstanceBox::Processor, sel.processor},
                {InstanceBox::Disk, sel.disk},
                {InstanceBox::Network, sel.network}};
            for (const auto& [box, row] : choices) {
                if (row != 255) {
                    selectInstance(box, static_cast<int>(row));
                    showBox(box);
                }
            }
        }
    }

    // 15, 16. History and averages.
    d_.view.rememberHost(hostText);
    d_.state.resetTotals();

    // 17, 18. The first sample decides whether the connection stands.
    if (sampleCycle(stop) != 0) {
        d_.state.connectState = ConnectState::Failed;
        postResult(2);
        return;
    }
    d_.log.write(EventCategory::Information, m::kEventConnected,
                 {d_.state.hostName(), d_.state.hostAddress()});
    d_.state.connectState = ConnectState::Ready;
    d_.state.hostChanged = 1;
    postResult(0);

    // 19. Sample until a newer connection, a stop or a failure.
    while (sampleCycle(stop) == 0) {
    }
}

void MonitorEngine::onConnectionResult(int result) {
    if (result != 0) {
        d_.view.showStatus(m::kNotConnected);
        d_.view.setConnectEnabled(true);
        return;
    }
    const std::string address = d_.state.hostAddress();
    if (address.empty()) {
        // The host was lost before the window got to the news of its connection.
        return;
    }
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(d_.clock.wallNow().time_since_epoch())
            .count();
    const BootTexts boot = formBootTime(now, d_.state.uptime());
    d_.state.setBoot(boot.date, boot.time);
    HostInformationTexts info;
    HostRegistryTexts registry;
    info.haveRegistry = readHostInformation(d_.store, d_.remoteRegistry, address, registry) == 0;
    if (info.haveRegistry) {
        info.windows = registry.windows;
        info.installed = registry.installed;
        info.bios = registry.bios;
    }
    info.boot = fmt::format("{} ({})", boot.date, boot.time);
    d_.view.enableDisplay(
        DisplayEnabling{hasNetwork(), d_.settings.statistics.top10Active.load() == 1});
    d_.view.showHostText(d_.state.hostName());
    d_.view.showStatus(formatMessage(m::kConnectedStatus, {address}));
    d_.view.showHostInformation(info);
}

void MonitorEngine::onRoundRobin(int kind, int seconds, const std::string& currentText) {
    if (kind == 1) {
        d_.view.showCountdown(seconds == 0 ? std::string() : fmt::format("({} sec)", seconds));
        return;
    }
    if (d_.state.connectState.load() != ConnectState::Ready) {
        return;
    }
    d_.view.showHostText(currentText);
    startConnection(currentText);
}

void MonitorEngine::applyInstance(InstanceBox box, const std::string& text) {
    const std::string machine = d_.state.hostAddress();
    std::lock_guard lock(countersMutex_);
    if (!counters_.open) {
        return;
    }
    CounterSet& c = counters_;
    switch (box) {
        case InstanceBox::Processor:
            d_.source.removeCounter(c.cpuLoad);
            addCounter(c.query, machine, kProcessor, 6, instanceFor(text), c.cpuLoad);
            break;
        case InstanceBox::Disk: {
            const std::string instance = instanceFor(text);
            const std::pair<perf::CounterHandle*, std::uint32_t> disks[] = {
                {&c.diskReadRate, 220},
                {&c.diskWriteRate, 222},
                {&c.diskReadBusy, 202},
                {&c.diskWriteBusy, 204}};
            for (const auto& [handle, index] : disks) {
                d_.source.removeCounter(*handle);
                addCounter(c.query, machine, kPhysicalDisk, index, instance, *handle);
            }
            break;
        }
        case InstanceBox::Network: {
            const std::string instance = replaceAll(text, '/', '_');
            d_.source.removeCounter(c.netReceive);
            addCounter(c.query, machine, kNetworkInterface, 264, instance, c.netReceive);
            d_.source.removeCounter(c.netSend);
            addCounter(c.query, machine, kNetworkInterface, 506, instance, c.netSend);
            break;
        }
    }
}

void MonitorEngine::selectInstance(InstanceBox box, int row) {
    BoxModel& model = boxOf(box);
    model.select(row);
    if (std::optional<std::string> text = model.selectedText()) {
        applyInstance(box, *text);
    }
}

void MonitorEngine::selectTop10(int row) {
    top10Box_.select(row);
    bool remember = true;
    {
        std::lock_guard lock(hooksMutex_);
        remember = !top10Override_.has_value();
    }
    if (std::optional<std::string> text = top10Box_.selectedText(); text && remember) {
        RegistryKey key(d_.store);
        key.create(RegistryRoot::CurrentUser, registry::productKey(registry::kSettings));
        key.writeString("Top10Selection", *text);
        key.close();
    }
}

void MonitorEngine::hostListChanged(bool before, bool after) {
    if (before == after) {
        return;
    }
    if (after) {
        d_.log.write(EventCategory::Information, m::kEventHostListOn);
        return;
    }
    d_.log.write(EventCategory::Information, m::kEventHostListOff);
    stopRequested_ = 1;
    d_.state.sampleValid = 0;
    clearDisplay();
    d_.view.showStatus(m::kNotConnected);
    d_.view.showHostText("");
}

}  // namespace velkaro
