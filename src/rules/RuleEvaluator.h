#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "rules/FiredRuleSink.h"
#include "rules/RuleEntry.h"

namespace velkaro {

class Clock;
class EventLog;
class MonitorState;
class RuleStore;
namespace net {
class Resolver;
}

// Evaluates every rule about every five seconds against the connected host and its latest
// sample; a rule whose host or range matches fires when a watched resource has stayed above
// its trigger for more than its exceed time. Times are taken from the steady clock, so a
// change of the system time neither fires every rule at once nor silences them.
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

    // Whether a host-list text (a host or a range) stands for `address`; exposed for tests.
    [[nodiscard]] bool matches(const std::string& hostText, const std::string& address);

private:
    enum class Step { Next, EndOfList };

    void run(std::stop_token stop);
    void reload();
    void pass();
    Step evaluate(std::size_t i);
    void checkCondition(RuleEntry& rule);
    void fire(RuleEntry& rule);
    [[nodiscard]] std::int64_t nowSeconds() const;
    [[nodiscard]] bool active() const { return d_.rulesActive.load() == 1; }

    Deps d_;
    std::atomic<int> reloadRequested_{1};
    std::vector<RuleEntry> rules_;  // only the evaluator's thread touches these
    std::array<std::uint32_t, 12> snapshot_{};
    std::jthread thread_;
};

}  // namespace velkaro
