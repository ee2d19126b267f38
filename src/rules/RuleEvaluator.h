#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "monitor/Culprits.h"
#include "rules/FiredRuleSink.h"
#include "rules/RecoveryWatch.h"
#include "rules/RuleEntry.h"

namespace velkaro {

class Clock;
class EventLog;
class MonitorState;
class RuleStore;
class SampleHistory;
class WakeSignal;
struct HistoryTrigger;
namespace net {
class Resolver;
}

// Evaluates every rule about every five seconds against the connected host and its latest
// sample; a rule whose host or range matches fires when a watched resource has stayed above
// its trigger for more than its exceed time. Times are taken from the steady clock, so a
// change of the system time neither fires every rule at once nor silences them.
//
// The passes work on a copy of the rules and their listed hosts. A requested reload reads
// them again and restarts every rule's exceed time; when the settings file changed
// otherwise (the host history, the update check, another process), the copy follows the
// file before the next pass and only the rules whose stored values changed start again.
class RuleEvaluator {
public:
    struct Deps {
        Clock& clock;
        const RuleStore& store;
        net::Resolver& resolver;
        MonitorState& state;
        EventLog& log;
        FiredRuleSink& dispatcher;
        const std::atomic<std::uint32_t>& rulesActive;  // RulesActive
        // RecoveryNotice; null: rules that fired are not watched for their end.
        const std::atomic<std::uint32_t>* recoveryNotice = nullptr;
        // Where firings and the triggers watched on the connected host are marked for the
        // History window; none for a program without one.
        SampleHistory* history = nullptr;
        // Notified when the settings took new values (AppSettings::changed): while
        // RulesActive is 0 the thread sleeps until then. Null: only a stop or the hourly
        // look ends that sleep.
        const WakeSignal* settingsChanged = nullptr;
    };

    explicit RuleEvaluator(Deps deps);
    ~RuleEvaluator();
    RuleEvaluator(const RuleEvaluator&) = delete;
    RuleEvaluator& operator=(const RuleEvaluator&) = delete;

    void start();
    void stop();
    // The rules are read again before the next pass (after the Rules dialog or the
    // trigger page stored new values).
    void requestReload() { reloadRequested_.store(1); }

    // One pass as the thread makes it, after a requested reload or a change of the file
    // has been taken in; for benchmarks, on a thread of their own, never while started.
    void runPass();

    // Whether a host-list text (a host or a range) stands for `address`; exposed for tests.
    [[nodiscard]] bool matches(const std::string& hostText, const std::string& address);

private:
    enum class Step { Next, EndOfList };

    enum class Timing { Restart, KeepUnchanged };

    void run(std::stop_token stop);
    bool restWhileOff(const std::stop_token& stop);
    bool waitForSample(const std::stop_token& stop);
    void reload(Timing timing);
    void followFile();
    void pass();
    void passRules();
    void noteWatched(const RuleEntry& rule);
    Step evaluate(std::size_t i);
    // matches(), with each distinct host text judged once a pass for the current address.
    bool matchesThisPass(const std::string& hostText, const std::string& address);
    RecoveryWatch::Seen checkCondition(RuleEntry& rule);
    void fire(RuleEntry& rule);
    [[nodiscard]] std::int64_t nowSeconds() const;
    [[nodiscard]] bool active() const { return d_.rulesActive.load() == 1; }

    Deps d_;
    std::atomic<int> reloadRequested_{1};
    // Only the evaluator's thread touches these.
    std::vector<RuleEntry> rules_;
    std::vector<std::string> listHosts_;
    std::uint64_t loadedVersion_ = 0;
    std::map<std::string, bool> passMatches_;  // host text -> matched, this pass
    std::string passAddress_;                  // the address passMatches_ was judged for
    std::array<std::uint32_t, 12> snapshot_{};
    // The per-process figures of the snapshot's sample.
    std::shared_ptr<const ProcessReadings> readings_ = std::make_shared<const ProcessReadings>();
    RecoveryWatch recovery_;
    std::vector<HistoryTrigger> watched_;  // the triggers of the rules matched in this pass
    std::jthread thread_;
};

}  // namespace velkaro
