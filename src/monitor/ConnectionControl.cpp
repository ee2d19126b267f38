/*
 * Turns news about connections into what the main window shows. A result posted by a monitoring
 * thread is handled later on the view's thread, where a success shows the host with its boot time
 * and registry information, and a failure enables connecting again. Round-robin messages update
 * the countdown or start a connection through the callback in Deps. Switching the host list off
 * stops the monitoring and clears the display.
 */
#include "monitor/ConnectionControl.h"

#include <fmt/format.h>

#include <chrono>

#include "base/AppSettings.h"
#include "base/TrayNotices.h"
#include "monitor/BoxModels.h"
#include "monitor/ConnectionCounters.h"
#include "monitor/HostInformation.h"
#include "monitor/MonitorMessages.h"
#include "monitor/MonitorState.h"
#include "monitor/MonitorThreads.h"
#include "platform/time/Clock.h"
#include "records/EventLog.h"

namespace velkaro {

namespace m = messages;

void ConnectionControl::postResult(ConnectionResult result) {
    // The result is captured by value because the caller can return before the lambda runs. `this`
    // is captured as a plain pointer, so the object must outlive the posted work.
    d_.view.post([this, result] { onConnectionResult(result); });
}

void ConnectionControl::clearDisplay() {
    d_.boxes.clearInstances();
    d_.view.clearDisplay();
    d_.tray.setTooltip("Velkaro");
    d_.tray.showNoLoad();
    // After a stop request the state may already name the next host; blanking it here would make
    // onConnectionResult() take that connection for a lost one.
    if (!d_.threads.stopRequested()) {
        d_.state.setHost("", "");
    }
}

void ConnectionControl::onConnectionResult(ConnectionResult result) {
    if (result != ConnectionResult::Connected) {
        d_.view.showStatus(m::kNotConnected);
        d_.view.setConnectEnabled(true);
        return;
    }
    const std::string address = d_.state.hostAddress();
    if (address.empty()) {
        // The host was lost before the window got to the news of its connection.
        return;
    }
    showConnectedHost(address);
}

void ConnectionControl::showConnectedHost(const std::string& address) {
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(d_.clock.wallNow().time_since_epoch())
            .count();
    // Formed from the present wall time in whole seconds and the uptime held in the state. The
    // same texts go into the state and into the host information, so the two agree.
    const BootTexts boot = formBootTime(now, d_.state.uptime());
    d_.state.setBoot(boot.date, boot.time);
    const HostInformationTexts info = hostInformation(address, boot);
    d_.view.enableDisplay(
        DisplayEnabling{d_.counters.hasNetwork(), d_.settings.statistics.top10Active.load() == 1});
    d_.view.showHostText(d_.state.hostName());
    d_.view.showStatus(formatMessage(m::kConnectedStatus, {address}));
    d_.view.showHostInformation(info);
}

HostInformationTexts ConnectionControl::hostInformation(const std::string& address,
                                                        const BootTexts& boot) {
    HostInformationTexts info;
    HostRegistryTexts registry;
    // Any status other than 0 leaves the registry texts unset and haveRegistry false; the boot
    // text is filled in either way.
    info.haveRegistry = readHostInformation(d_.store, d_.remoteRegistry, address, registry) == 0;
    if (info.haveRegistry) {
        info.windows = registry.windows;
        info.installed = registry.installed;
        info.bios = registry.bios;
    }
    info.boot = fmt::format("{} ({})", boot.date, boot.time);
    return info;
}

void ConnectionControl::onRoundRobin(RoundRobinMessage kind, int seconds,
                                     const std::string& currentText) {
    if (kind == RoundRobinMessage::Countdown) {
        // 5 seconds show as "(5 sec)", while 0 empties the text instead of showing "(0 sec)".
        d_.view.showCountdown(seconds == 0 ? std::string() : fmt::format("({} sec)", seconds));
        return;
    }
    // A request that comes in any other state is dropped, not queued, and the host text stays as
    // it was.
    if (d_.state.connectState.load() != ConnectState::Ready) {
        return;
    }
    d_.view.showHostText(currentText);
    d_.startConnection(currentText);
}

void ConnectionControl::hostListChanged(bool before, bool after) {
    if (before == after) {
        return;
    }
    if (after) {
        d_.log.write(EventCategory::Information, m::kEventHostListOn);
        return;
    }
    d_.log.write(EventCategory::Information, m::kEventHostListOff);
    // The stop request, the sample flag and the connection number change before the display is
    // cleared, so code that checks them no longer counts on the old connection once the window is
    // empty.
    d_.threads.requestStop();
    d_.state.sampleValid = 0;
    d_.state.connectionNumber.fetch_add(1);
    clearDisplay();
    d_.view.showStatus(m::kNotConnected);
    d_.view.showHostText("");
}

}  // namespace velkaro
