#pragma once

#include <string>

#include "platform/perf/Status.h"

namespace velkaro {

class AppSettings;
class EventLog;
class MonitorState;
class Prompt;
class TrayNotices;

// How every connection and sampling problem reaches the operator: a balloon at the tray
// icon when BalloonTipsActive is 1, and a message box unless the host list runs. A thread
// asked to stop reports nothing: a wait it gave up for the stop is no fault of the host.
class ProblemReporter {
public:
    struct Deps {
        EventLog& log;
        Prompt& prompt;
        TrayNotices& tray;
        const AppSettings& settings;
        const MonitorState& state;
    };

    explicit ProblemReporter(Deps deps) : d_(deps) {}

    void reportProblem(const std::string& text);
    // A lost connection: `event` with the host's name and address goes to the log,
    // `message` with the status code to the operator.
    void reportLoss(const char* event, const char* message, perf::Status status);
    // True when the calling thread has been asked to stop.
    [[nodiscard]] static bool stopping();

private:
    Deps d_;
};

}  // namespace velkaro
