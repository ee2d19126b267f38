/*
 * Runs a connection from the request to the end of its sampling loop. startConnection hands the
 * work to threads_ and monitorHere runs it through runHere; both lead to connectAndMonitor, which
 * builds new counters, waits for the previous loop, installs the counters and then samples. The
 * generation number and stop token given with each run let a newer request displace an older one
 * before it takes over. The installed counters are changed through counters_, while
 * selectionsMutex_ guards the stored-selection provider and the list of unmatched choices.
 */
#include "monitor/MonitorEngine.h"

#include "base/AppSettings.h"
#include "monitor/MonitorMessages.h"
#include "records/EventLog.h"

namespace velkaro {

namespace m = messages;

// The parts are wired to one another, and the callback given to control_ holds `this`, so the
// engine must stay where it is while control_ can ask for a connection.
MonitorEngine::MonitorEngine(Deps deps)
    : d_(deps),
      counters_(deps.source),
      paths_(deps.source),
      boxes_(deps.view, deps.store),
      problems_({deps.log, deps.prompt, deps.tray, deps.settings, deps.state}),
      control_({deps.view, deps.state, deps.clock, deps.log, deps.tray, deps.settings, deps.store,
                deps.remoteRegistry, boxes_, threads_, counters_,
                [this](const std::string& hostText) { startConnection(hostText); }}),
      connector_({deps.source, deps.resolver, deps.log, deps.view, deps.state, paths_, boxes_,
                  problems_, control_}),
      sampler_({deps.source, deps.clock, deps.tray, deps.settings, deps.state, deps.view, paths_,
                counters_, threads_, boxes_, problems_, control_, history_}),
      threads_(deps.clock) {}

MonitorEngine::~MonitorEngine() {
    stop();
}

void MonitorEngine::setHostListSelections(
    std::function<InstanceSelections(std::int32_t entry)> provider) {
    std::lock_guard lock(selectionsMutex_);
    hostListSelections_ = std::move(provider);
}

void MonitorEngine::stop() {
    // The threads end before the counters close, because the loops they run sample from those
    // counters.
    threads_.shutDown();
    counters_.close();
}

void MonitorEngine::startConnection(const std::string& hostText) {
    if (hostText.empty()) {
        return;
    }
    // The host text is captured by copy, as the caller's string may be gone when the thread gets
    // to it. The empty last argument means that no condition but a stop, a newer connection or a
    // failure ends the sampling.
    threads_.start([this, hostText](std::uint64_t generation, std::stop_token stop) {
        connectAndMonitor(hostText, generation, stop, {});
    });
}

bool MonitorEngine::monitorHere(const std::string& hostText, std::stop_token stop,
                                const std::function<bool()>& enough) {
    if (hostText.empty()) {
        return false;
    }
    // Unlike in startConnection, the captures are references, so this work must not outlive the
    // call.
    return threads_.runHere(
        [&](std::uint64_t generation, std::stop_token runStop) {
            connectAndMonitor(hostText, generation, runStop, enough);
        },
        stop);
}

// Needs the host address in the state and the counters installed, so during a connection it may be
// used only after both steps. A row for which the box gives no text changes nothing.
void MonitorEngine::selectInstance(InstanceBox box, int row) {
    const std::optional<std::string> text = boxes_.selectInstance(box, row);
    if (!text) {
        return;
    }
    const std::string machine = d_.state.hostAddress();
    counters_.change(
        [&](CounterSet& counters) { connector_.changeInstance(box, *text, machine, counters); });
}

// hostText is taken by value because resolveHost may replace an address with the host's name, and
// the rest of the run uses the result.
void MonitorEngine::connectAndMonitor(std::string hostText, std::uint64_t generation,
                                      std::stop_token stop, const std::function<bool()>& enough) {
    showConnecting();
    std::string addressText;
    if (connector_.resolveHost(hostText, addressText) != 0) {
        d_.state.connectState = ConnectState::Failed;
        return;
    }
    CounterSet fresh;
    if (!connector_.buildCounters(hostText, addressText, fresh)) {
        return;
    }
    // Until this point the new query belongs to this run, which must close it if it cannot take
    // over. Afterwards it is in the hands of counters_ and must not be abandoned here.
    if (!takeOverFromPreviousLoop(fresh, generation, stop)) {
        connector_.abandon(fresh);
        return;
    }
    // The host is set before the choices are applied, since selectInstance reads the machine
    // address from the state. Names chosen for this run come after the stored rows and so win for
    // the same box.
    d_.state.setHost(hostText, addressText);
    applyStoredSelections();
    applyChosenInstances();
    d_.view.rememberHost(hostText);
    d_.state.resetTotals();
    if (firstSampleConfirms(stop)) {
        sampleUntilEnded(stop, enough);
    }
}

// Asks the running sampling loop to end and shows that a connection is being made.
void MonitorEngine::showConnecting() {
    threads_.requestStop();
    d_.state.connectState = ConnectState::Connecting;
    d_.state.sampleValid = 0;
    d_.state.connectionNumber.fetch_add(1);
    d_.view.setConnectEnabled(false);
    control_.clearDisplay();
    d_.view.showStatus(m::kLookingUp);
}

// Waits for the previous loop to end, then installs `fresh` in place of its counters;
// false when a stop or a newer request came first.
bool MonitorEngine::takeOverFromPreviousLoop(const CounterSet& fresh, std::uint64_t generation,
                                             std::stop_token stop) {
    // The order matters: the generation is claimed only once the previous loop has ended, so that
    // counters are not replaced under a loop still sampling them.
    if (!threads_.waitForPreviousLoop(stop) || !threads_.takeOver(generation)) {
        return false;
    }
    counters_.install(fresh);
    return true;
}

// The choices stored for the host-list entry being visited, applied as the operator's.
void MonitorEngine::applyStoredSelections() {
    if (d_.settings.hosts.hostListActive.load() != 1) {
        return;
    }
    std::function<InstanceSelections(std::int32_t)> provider;
    {
        // The provider is copied under the lock and called after its release, so that the lock is
        // not held while outside code runs.
        std::lock_guard lock(selectionsMutex_);
        provider = hostListSelections_;
    }
    if (!provider) {
        return;
    }
    const InstanceSelections stored = provider(d_.state.currentEntryIndex.load());
    const std::pair<InstanceBox, std::uint32_t> choices[] = {
        {InstanceBox::Processor, stored.processor},
        {InstanceBox::Disk, stored.disk},
        {InstanceBox::Network, stored.network}};
    for (const auto& [box, row] : choices) {
        if (row != kNoSelection) {
            selectInstance(box, static_cast<int>(row));
            boxes_.showBox(box);
        }
    }
}

// The instances chosen by name for this run; a name the host does not offer is noted.
void MonitorEngine::applyChosenInstances() {
    const InstanceNames names = boxes_.chosenInstances();
    std::vector<InstanceBox> unmatched;
    for (const InstanceBox box :
         {InstanceBox::Processor, InstanceBox::Disk, InstanceBox::Network}) {
        const std::string& name = names[static_cast<std::size_t>(box)];
        if (name.empty()) {
            continue;
        }
        // A name with a row goes the same way as an operator's choice. An unlisted interface has
        // no row to select, so its counters are changed directly.
        if (const std::optional<int> row = boxes_.rowNamed(box, name)) {
            selectInstance(box, *row);
            boxes_.showBox(box);
        } else if (const std::optional<std::string> unlisted = box == InstanceBox::Network
                                                                   ? boxes_.unlistedInterface(name)
                                                                   : std::nullopt) {
            // The loopback, which the box leaves out, is watched all the same.
            const std::string machine = d_.state.hostAddress();
            counters_.change([&](CounterSet& counters) {
                connector_.changeInstance(box, *unlisted, machine, counters);
            });
        } else {
            unmatched.push_back(box);
        }
    }
    std::lock_guard lock(selectionsMutex_);
    // Each connection replaces the whole list at once, so unmatchedChoices never sees one half
    // built, nor names left from an earlier host.
    unmatchedChoices_ = std::move(unmatched);
}

std::vector<InstanceBox> MonitorEngine::unmatchedChoices() const {
    std::lock_guard lock(selectionsMutex_);
    return unmatchedChoices_;
}

// The first sample decides whether the connection stands, and then it is announced.
bool MonitorEngine::firstSampleConfirms(std::stop_token stop) {
    if (sampler_.sampleCycle(stop) != 0) {
        d_.state.connectState = ConnectState::Failed;
        control_.postResult(ConnectionResult::Failed);
        return false;
    }
    d_.log.write(EventCategory::Information, m::kEventConnected,
                 {d_.state.hostName(), d_.state.hostAddress()});
    d_.state.connectState = ConnectState::Ready;
    d_.state.markHostChanged();
    // Posted last, so that whoever reacts to the result finds the state already Ready.
    control_.postResult(ConnectionResult::Connected);
    return true;
}

// Until a newer connection, a stop, a failure or enough.
void MonitorEngine::sampleUntilEnded(std::stop_token stop, const std::function<bool()>& enough) {
    for (;;) {
        // Checked before each cycle, so a condition met by the first sample ends the run without a
        // second. An empty `enough` is tested first because calling an empty std::function throws.
        if (stop.stop_requested() || (enough && enough())) {
            // A failed or stopped cycle ends the loop itself; here nothing else would, and
            // the next connection waits for that.
            sampler_.endLoop();
            return;
        }
        if (sampler_.sampleCycle(stop) != 0) {
            return;
        }
    }
}

}  // namespace velkaro
