#pragma once

#include <stop_token>
#include <thread>

#include "platform/http/Client.h"

namespace velkaro {

class AppSettings;
class Clock;
class EventLog;
class MonitorState;

// Posts the connected host's values to the operator's CGI script (ScriptUrl) every
// Interval minutes while the website update is Active, and within a second of a new
// connection's first sample when HostChange is 1. Every wait goes through the clock and
// wakes on a stop; while switched off or before the first sample the thread sleeps until
// the settings or the monitor's state tell it of a change. A post in progress ends at once
// when stopped.
class WebsiteUpdater {
public:
    struct Deps {
        Clock& clock;
        const AppSettings& settings;
        MonitorState& state;
        EventLog& log;
        http::Limits limits{};
    };
    enum class PostResult { NoSample, Posted, Failed, Stopped };

    explicit WebsiteUpdater(Deps deps);
    ~WebsiteUpdater();
    WebsiteUpdater(const WebsiteUpdater&) = delete;
    WebsiteUpdater& operator=(const WebsiteUpdater&) = delete;

    // Starts the worker thread (once).
    void Start();
    void stop();

    // Builds the form from one reading of the values and posts it once; writes
    // "Website update to %s" when it went, the Problem event "Website update to %s
    // failed: %s" when it did not.
    PostResult Post(std::stop_token stop);

private:
    void run(std::stop_token stop);
    bool restWhileOff(const std::stop_token& stop);
    bool waitForSample(const std::stop_token& stop, bool& gone);
    bool countDown(const std::stop_token& stop);
    [[nodiscard]] bool active() const;

    Deps d_;
    http::Client http_;
    std::jthread thread_;
};

}  // namespace velkaro
