/*
 * Runs one update check on its own thread, if it is switched on and due, and records its time. The
 * start time is taken once in start and carried into run, so a slow answer does not shift the next
 * due date.
 */
#include "app/WeeklyUpdateCheck.h"

#include <chrono>

#include "app/StartupSettings.h"
#include "base/AppSettings.h"
#include "platform/time/Clock.h"

namespace velkaro {

WeeklyUpdateCheck::WeeklyUpdateCheck(Deps deps) : d_(std::move(deps)) {}

WeeklyUpdateCheck::~WeeklyUpdateCheck() {
    stop();
}

bool WeeklyUpdateCheck::start(Found found) {
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(d_.clock.wallNow().time_since_epoch())
            .count();
    // A finished thread stays joinable until joined, so a second start is refused until stop or
    // join has been called.
    if (thread_.joinable() || d_.settings.general.checkUpdates.load() != 1 ||
        !updateCheckDue(d_.settings.lastUpdate.load(), now)) {
        return false;
    }
    thread_ = std::jthread([this, now, found = std::move(found)](std::stop_token stop) {
        run(std::move(stop), static_cast<std::uint32_t>(now), found);
    });
    return true;
}

void WeeklyUpdateCheck::stop() {
    thread_.request_stop();
    join();
}

void WeeklyUpdateCheck::join() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

void WeeklyUpdateCheck::run(std::stop_token stop, std::uint32_t now, const Found& found) {
    const UpdateCheckOutcome outcome = d_.services.checkForUpdate(stop);
    // Leaving before the write keeps LastUpdate as it was, so the next start checks again.
    if (outcome.status == ServiceStatus::Stopped || stop.stop_requested()) {
        return;
    }
    writeLastUpdate(d_.store, d_.settings, now);
    if (outcome.status == ServiceStatus::Done && updateAvailable(outcome.file) && found) {
        found(outcome);
    }
}

}  // namespace velkaro
