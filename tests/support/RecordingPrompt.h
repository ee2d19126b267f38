#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/Prompt.h"

namespace velkaro::test {

// A Prompt that answers at once and remembers what it was asked to show. Questions are
// answered Yes or Ok unless a test chose No or Cancel.
class RecordingPrompt final : public Prompt {
public:
    PromptAnswer show(std::string_view text, PromptIcon icon, PromptButtons buttons) override {
        std::lock_guard lock(mutex_);
        shown_.push_back(std::string(text));
        icons_.push_back(icon);
        if (buttons == PromptButtons::Ok) {
            return PromptAnswer::Ok;
        }
        if (buttons == PromptButtons::YesNo) {
            return declines_ ? PromptAnswer::No : PromptAnswer::Yes;
        }
        return declines_ ? PromptAnswer::Cancel : PromptAnswer::Ok;
    }
    // From now on questions are answered No or Cancel (or again Yes or Ok).
    void declineQuestions(bool decline) {
        std::lock_guard lock(mutex_);
        declines_ = decline;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        shown_.clear();
        icons_.clear();
    }
    [[nodiscard]] std::vector<std::string> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    [[nodiscard]] std::vector<PromptIcon> icons() const {
        std::lock_guard lock(mutex_);
        return icons_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> shown_;
    std::vector<PromptIcon> icons_;
    bool declines_ = false;
};

}  // namespace velkaro::test
