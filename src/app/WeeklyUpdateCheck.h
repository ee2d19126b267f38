#pragma once

#include <atomic>
#include <functional>
#include <thread>

#include "web/MakerServices.h"

namespace velkaro {

class AppSettings;
class Clock;
class RegistryStore;

// The update check of every seventh day at start-up. It runs in the background, so that
// neither start-up nor exit waits on the network, and it speaks up only when it found a
// newer version. Afterwards LastUpdate holds the time the check began, whatever it found;
// a check cut short by the program's end counts as not made.
class WeeklyUpdateCheck {
public:
    struct Deps {
        const Clock& clock;
        RegistryStore& store;
        AppSettings& settings;
        MakerServices services;
    };
    using Found = std::function<void(const UpdateCheckOutcome&)>;

    explicit WeeklyUpdateCheck(Deps deps);
    ~WeeklyUpdateCheck();
    WeeklyUpdateCheck(const WeeklyUpdateCheck&) = delete;
    WeeklyUpdateCheck& operator=(const WeeklyUpdateCheck&) = delete;

    // Starts the check when CheckUpdates is 1 and it is due; `found` is called on the
    // check's thread when an update exists. Returns whether a check started.
    bool start(Found found);
    // Ends a check in progress at once.
    void stop();
    // Waits until a started check has ended by itself (for tests).
    void join();

private:
    void run(std::stop_token stop, std::uint32_t now, const Found& found);

    Deps d_;
    std::jthread thread_;
};

}  // namespace velkaro
