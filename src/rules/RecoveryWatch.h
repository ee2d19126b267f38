#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "rules/FiredRuleSink.h"
#include "rules/RuleEntry.h"

namespace velkaro {

class EventLog;

// Watches the rules that fired for the end of their excess: once every watched resource
// of a rule has stayed at or below its trigger for the rule's exceed time on the host it
// fired for, a Condition event says so and the sink is told. Only while RecoveryNotice is
// 1. A host given up (lost, changed, reconnected) or a rule changed ends the watch
// without a notice. Used on the evaluator's thread only.
class RecoveryWatch {
public:
    struct Deps {
        EventLog& log;
        FiredRuleSink& sink;
        const std::atomic<std::uint32_t>* recoveryNotice;  // RecoveryNotice; null: never
    };
    // What a pass found for a rule.
    enum class Seen { Below, Exceeding, Fired };
    struct Host {
        std::string name;
        std::string address;
        std::uint32_t connection = 0;  // MonitorState::connectionNumber
        friend bool operator==(const Host&, const Host&) = default;
    };

    explicit RecoveryWatch(Deps deps) : d_(deps) {}

    // Rule `index` as a pass saw it on `host`, `now` in whole seconds of the steady clock.
    void observe(std::size_t index, const RuleEntry& rule, Seen seen, const Host& host,
                 std::int64_t now);

    [[nodiscard]] std::size_t watching() const { return watches_.size(); }

private:
    struct Watch {
        RuleEntry notice;  // the rule as it last fired
        Host host;
        std::optional<std::int64_t> quietSince;  // the first pass that saw it below
    };

    [[nodiscard]] bool enabled() const {
        return d_.recoveryNotice != nullptr && d_.recoveryNotice->load() == 1;
    }
    void recover(const Watch& watch);

    Deps d_;
    std::map<std::size_t, Watch> watches_;
};

}  // namespace velkaro
