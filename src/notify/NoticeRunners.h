#pragma once

#include <stop_token>

#include "rules/RuleEntry.h"

namespace velkaro {

// Shows a visual notice (dialog, balloon, screen effect, tray flashing) for a fired rule.
// Called on a thread of the dispatcher's own; returns when the notice has ended, so the
// dispatcher keeps a second one from starting meanwhile. `stop` asks it to end early.
class VisualNotifier {
public:
    virtual ~VisualNotifier() = default;
    virtual void runVisualNotice(const RuleEntry& notice, std::stop_token stop) = 0;
    // False where nothing can be shown (no desktop): such a notice is not started and
    // leaves no event.
    [[nodiscard]] virtual bool canShow() const { return true; }
};

// Plays the spoken audio notice for a fired rule; same contract as VisualNotifier.
class AudioNotifier {
public:
    virtual ~AudioNotifier() = default;
    virtual void runAudioNotice(const RuleEntry& notice, std::stop_token stop) = 0;
};

// For programs without a desktop: nothing is shown.
class NoVisualNotifier final : public VisualNotifier {
public:
    void runVisualNotice(const RuleEntry&, std::stop_token) override {}
    [[nodiscard]] bool canShow() const override { return false; }
};

class NoAudioNotifier final : public AudioNotifier {
public:
    void runAudioNotice(const RuleEntry&, std::stop_token) override {}
};

}  // namespace velkaro
