#include "web/WebsiteUpdater.h"

#include <chrono>

#include "base/AppSettings.h"
#include "monitor/MonitorState.h"
#include "platform/time/Clock.h"
#include "platform/time/WakeWait.h"
#include "records/EventLog.h"
#include "web/WebsiteForm.h"

namespace velkaro {
namespace {

constexpr std::chrono::seconds kStep{1};

}  // namespace

WebsiteUpdater::WebsiteUpdater(Deps deps) : d_(deps), http_(deps.limits) {}

WebsiteUpdater::~WebsiteUpdater() {
    stop();
}

void WebsiteUpdater::Start() {
    if (!thread_.joinable()) {
        thread_ = std::jthread([this](std::stop_token stop) { run(std::move(stop)); });
    }
}

void WebsiteUpdater::stop() {
    thread_.request_stop();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool WebsiteUpdater::active() const {
    return d_.settings.www.active.load() == 1;
}

void WebsiteUpdater::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (!restWhileOff(stop)) {
            return;
        }
        bool gone = false;
        if (!waitForSample(stop, gone)) {
            return;
        }
        if (gone) {
            continue;
        }
        // Cleared before the values are read: a connection made while the post is on
        // its way is posted once more.
        d_.state.hostChanged.store(0);
        if (Post(stop) == PostResult::Stopped || !countDown(stop)) {
            return;
        }
    }
}

// Sleeps while Active is 0; false on a stop.
bool WebsiteUpdater::restWhileOff(const std::stop_token& stop) {
    return sleepUntil(d_.clock, stop, {&d_.settings.changed}, [this] { return active(); });
}

// Waits for a sample; `gone` when the update was switched off meanwhile. False on a stop.
bool WebsiteUpdater::waitForSample(const std::stop_token& stop, bool& gone) {
    return sleepUntil(d_.clock, stop, {&d_.state.changed, &d_.settings.changed}, [&] {
        if (d_.state.sampleValid.load() == 1) return true;
        gone = !active();
        return gone;
    });
}

// The interval in steps of a second, left early when the update is switched off or a new
// host should be posted at once. False on a stop.
bool WebsiteUpdater::countDown(const std::stop_token& stop) {
    for (std::uint32_t left = d_.settings.effectiveWwwInterval() * 60; left > 0; --left) {
        if (!active()) {
            return true;
        }
        if (!d_.clock.sleepFor(kStep, stop)) {
            return false;
        }
        if (d_.settings.www.hostChange.load() == 1 && d_.state.hostChanged.load() == 1) {
            return true;
        }
    }
    return true;
}

WebsiteUpdater::PostResult WebsiteUpdater::Post(std::stop_token stop) {
    MonitorSnapshot host = d_.state.snapshot();
    if (!host.sampleValid) {
        return PostResult::NoSample;
    }
    const std::string form = buildWebsiteForm(gatherWebsiteForm(std::move(host), d_.settings));
    const std::string scriptUrl = d_.settings.www.scriptUrl.get();
    const ScriptAddress address = splitScriptUrl(scriptUrl);
    std::string reason;
    if (address.hostPort.empty()) {
        reason = "The address names no web server";
    } else {
        const http::Reply reply = http_.postForm(address.hostPort, address.path, form, stop);
        if (reply.outcome == http::Outcome::Stopped) {
            return PostResult::Stopped;
        }
        if (reply.ok()) {
            d_.log.write(EventCategory::Information, "Website update to %s", {scriptUrl});
            return PostResult::Posted;
        }
        reason = reply.error;
    }
    d_.log.write(EventCategory::Problem, "Website update to %s failed: %s", {scriptUrl, reason});
    return PostResult::Failed;
}

}  // namespace velkaro
