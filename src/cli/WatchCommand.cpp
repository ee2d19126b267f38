// velkaro-cli watch: the whole engine without windows — the host list round-robin, the
// rules with their e-mail and spoken notices, the website update and the event log — until
// SIGINT or SIGTERM, which end it within half a second whatever a server is doing. Visual
// notices need a desktop: they are neither shown nor logged here.
#include <fmt/format.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/InstanceLock.h"
#include "app/ReportChecks.h"
#include "app/Watchman.h"
#include "cli/CliEngine.h"
#include "cli/CommandOptions.h"
#include "cli/Commands.h"
#include "cli/FleetFormat.h"
#include "cli/SampleFormat.h"
#include "notify/AudioNotice.h"
#include "notify/CulpritText.h"
#include "notify/NoticeRunners.h"
#include "platform/sound/PulsePlayer.h"
#include "platform/time/ThreadStop.h"
#include "records/ReportWriter.h"

namespace velkaro::cli {
namespace {

constexpr int kRefused = kHostFailed;
constexpr int kNothingToWatch = kBadInput;

struct WatchOptions {
    std::string host;
    std::string source = "auto";
    InstanceOptions instances;
    bool fleet = false;
    std::string format = "text";
};

void complain(const std::string& message) {
    std::fputs(fmt::format("velkaro-cli watch: {}\n", message).c_str(), stderr);
    std::fflush(stderr);
}

// Lines from several threads (samples, events) are printed whole.
class LinePrinter {
public:
    void print(const std::string& line) {
        std::lock_guard lock(mutex_);
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    std::mutex mutex_;
};

// Each line begins with two blanks.
std::string indentedLines(const std::string& text) {
    std::string indented = "  ";
    for (char c : text) {
        indented.push_back(c);
        if (c == '\n') {
            indented += "  ";
        }
    }
    return indented;
}

// SIGINT and SIGTERM, blocked in every thread of the process and taken by one of its own,
// which asks the command to stop.
class StopSignals {
public:
    StopSignals() {
        sigemptyset(&set_);
        sigaddset(&set_, SIGINT);
        sigaddset(&set_, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set_, &previous_);
    }
    ~StopSignals() {
        finish();
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The thread sleeps in sigwaitinfo until a signal comes; finish() sends it one of its
    // own, so nothing wakes it on a timer.
    void start(CliView& view) {
        thread_ = std::jthread([this, &view] {
            for (;;) {
                if (sigwaitinfo(&set_, nullptr) <= 0) {
                    continue;  // interrupted by another signal
                }
                if (finishing_.load()) {
                    return;
                }
                received_ = true;
                stopping_.request_stop();
                view.wake();
                return;
            }
        });
    }
    [[nodiscard]] bool received() const { return received_.load(); }
    // Stopped by the signal: a wait of the main thread inside a platform call (the host
    // information read through PCP) ends with it.
    [[nodiscard]] std::stop_token token() const { return stopping_.get_token(); }
    // Ends and joins the waiting thread (at once when a signal already ended it).
    void finish() {
        if (!thread_.joinable()) {
            return;
        }
        finishing_ = true;
        pthread_kill(thread_.native_handle(), SIGTERM);
        thread_.join();
    }

private:
    sigset_t set_{};
    sigset_t previous_{};
    std::atomic<bool> received_{false};
    std::atomic<bool> finishing_{false};
    std::stop_source stopping_;
    std::jthread thread_;
};

// The length of a report minute: VELKARO_REPORT_MINUTE_MS lets a test see rows come in
// seconds; nothing else sets it.
std::chrono::milliseconds reportMinute() {
    const char* text = std::getenv("VELKARO_REPORT_MINUTE_MS");
    const long value = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 ? std::chrono::milliseconds(value) : std::chrono::minutes(1);
}

// The single-instance rule: while another instance serves this user and MultInstanceActive
// is 0, a new one refuses to start.
bool mayRun(std::optional<InstanceLock>& lock, const AppSettings& settings) {
    const auto folder = InstanceLock::defaultFolder();
    if (!folder) {
        return true;  // nowhere to keep the lock: nothing to compare with
    }
    lock.emplace(*folder);
    lock->lockStartup(std::chrono::seconds(5));
    if (lock->previousInstanceRunning() && settings.general.multInstanceActive.load() == 0) {
        lock->releaseStartupLock();
        return false;
    }
    lock->publishFirstInstance();
    return true;
}

// Fleet mode without windows: every listed host at once, one line (or JSON object) per
// host and step, the events as they are written, and a summary at the end.
int runFleetWatch(CliEngine& cli, Watchman& watchman, StopSignals& signals, AudioNotice& audio,
                  const WatchOptions& options) {
    const bool json = options.format == "json";
    LinePrinter printer;
    const int observer = cli.log->subscribe([&printer, json](const LoggedEvent& event) {
        if (!json) {
            printer.print(EventLog::lineFor(event));
        }
    });
    // One line for each new sample of a host, and one as it is lost.
    std::mutex seenMutex;
    std::map<std::size_t, std::pair<std::uint64_t, fleet::FleetHostState>> seen;
    const int subscriber = watchman.fleet().subscribe([&](const fleet::FleetHostSnapshot& host) {
        {
            std::lock_guard lock(seenMutex);
            auto& last = seen[host.index];
            const bool news =
                host.samples != last.first ||
                (host.state == fleet::FleetHostState::Lost && last.second != host.state);
            last = {host.samples, host.state};
            if (!news) {
                return;
            }
        }
        printer.print(json ? fleetJson(host) : fleetLine(host));
    });
    cli.log->write(EventCategory::Information, "Log started");
    signals.start(cli.view);
    cli.settings.hosts.fleetActive = 1;
    watchman.start(false);
    const ThreadStopScope stopScope(signals.token());
    cli.view.runUntil([&] { return signals.received(); });

    audio.requestStop();
    watchman.stop();
    watchman.fleet().unsubscribe(subscriber);
    const fleet::FleetSummary summary = watchman.fleet().summary();
    printer.print(json ? fleetSummaryJson(summary) : fleetSummaryText(summary));
    cli.view.close();
    cli.log->write(EventCategory::Information, "Log ended");
    cli.log->unsubscribe(observer);
    signals.finish();
    std::fflush(nullptr);
    ::_exit(0);
}

int runWatch(const Context& context, const WatchOptions& options) {
    StopSignals signals;  // before any thread is made, so that all of them inherit the mask
    CliEngine cli(context, options.source);
    if (!cli.settingsUsable()) {
        return kRefused;
    }

    std::optional<InstanceLock> lock;
    if (!mayRun(lock, cli.settings)) {
        complain(
            "another instance of Velkaro is running for this user; set MultInstanceActive "
            "to 1 (key Settings\\General) to allow more than one");
        return kRefused;
    }

    NoVisualNotifier visual;
    // A server room's speaker: the notice is spoken where a sound server answers.
    sound::PulsePlayer player;
    AudioNotice audio(
        {player, cli.state, [&settings = cli.settings] { return audioPatternFrom(settings); }});
    LinePrinter printer;
    // The heaviest processes of a firing, indented below its Condition line.
    const auto printCulprits = [&printer](const RuleEntry& notice) {
        const std::string lines = culpritLines(notice.culprits);
        if (!lines.empty()) {
            printer.print(indentedLines(lines));
        }
    };
    Watchman watchman({cli.clock, *cli.store, cli.settings, cli.resolver, cli.state, *cli.log,
                       *cli.engine, cli.view, visual, audio, &cli.sources->router, printCulprits,
                       nullptr, &cli.sources->router});
    if (options.fleet) {
        if (!options.host.empty()) {
            complain("--fleet watches the host list; it takes no HOST");
            return kBadInput;
        }
        if (watchman.hosts().readTexts().empty()) {
            complain("--fleet needs hosts in the host list, and it is empty");
            return kNothingToWatch;
        }
        return runFleetWatch(cli, watchman, signals, audio, options);
    }
    const bool useHostList =
        options.host.empty() && watchman.hosts().readSettings().hostListActive == 1;
    if (options.host.empty() && !useHostList) {
        complain("no HOST given and the host list is off (HostListActive is 0)");
        return kNothingToWatch;
    }
    cli.settings.hosts.hostListActive = useHostList ? 1 : 0;
    ReportWriter report(cli.settings, cli.clock, &cli.prompt, reportMinute());
    runReportChecks(*cli.engine, cli.state, report);

    const int observer = cli.log->subscribe(
        [&printer](const LoggedEvent& event) { printer.print(EventLog::lineFor(event)); });
    cli.engine->setChosenInstances(options.instances.names());
    std::string lastAddress;  // the monitoring thread's own
    std::atomic<bool> refused{false};
    cli.view.onSample = [&](const SamplePresentation& shown) {
        const MonitorSnapshot now = cli.state.snapshot();
        // A chosen instance a host lacks: one host is refused, the host list goes on.
        if (now.hostAddress != lastAddress) {
            lastAddress = now.hostAddress;
            for (const std::string& line : unmatchedChoices(cli, now.hostName, options.instances)) {
                complain(line);
                refused = refused || !useHostList;
            }
        }
        if (!refused) {
            printer.print(sampleLine(now.hostName, now.hostAddress, shown));
        }
        cli.view.wake();
    };
    cli.log->write(EventCategory::Information, "Log started");

    signals.start(cli.view);
    watchman.start(useHostList);
    bool lost = false;
    if (!useHostList) {
        cli.engine->startConnection(options.host);
    }
    const ThreadStopScope stopScope(signals.token());
    cli.view.runUntil([&] {
        if (signals.received() || refused) {
            return true;
        }
        // Watching one host: nothing reconnects it once its connection failed or ended.
        const ConnectState state = cli.state.connectState.load();
        lost = !useHostList && (state == ConnectState::Failed ||
                                (state == ConnectState::Ready && cli.engine->liveThreads() == 0));
        return lost;
    });

    audio.requestStop();  // a notice still speaking ends with its clip
    watchman.stop();
    cli.view.close();
    cli.engine->stop();
    cli.log->write(EventCategory::Information, "Log ended");
    cli.log->unsubscribe(observer);
    signals.finish();
    // Nothing is left to do, and a call that is still running somewhere (a name look-up
    // left to finish on its own thread, a library's wait) must not meet the destructors
    // of static objects: the process ends here.
    std::fflush(nullptr);
    ::_exit(refused ? kBadInput : lost ? kRefused : 0);
}

}  // namespace

void addWatchCommand(CLI::App& app, Context& context) {
    auto options = std::make_shared<WatchOptions>();
    CLI::App* cmd = app.add_subcommand(
        "watch",
        "Run the engine from the stored settings: the host list (or HOST), the rules with "
        "their e-mail and spoken notices, the website update and the event log, until "
        "interrupted");
    addHostArgument(*cmd, options->host, false, "Watch this host instead of the host list");
    cmd->add_option("--source", options->source, "Where counters come from: auto, procfs or pcp")
        ->check(CLI::IsMember({"auto", "procfs", "pcp"}));
    addInstanceOptions(*cmd, options->instances);
    cmd->add_flag("--fleet", options->fleet,
                  "Watch every host of the host list at once (fleet mode), each at "
                  "QueryInterval, with the rules of each; a summary when stopped");
    cmd->add_option("--format", options->format, "With --fleet: text lines or JSON lines")
        ->check(CLI::IsMember({"text", "json"}));
    cmd->callback([&context, options] { context.exitCode = runWatch(context, *options); });
}

}  // namespace velkaro::cli
