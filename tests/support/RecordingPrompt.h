#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "base/Prompt.h"

namespace velkaro::test {

// A Prompt that answers at once and remembers what it was asked to show.
class RecordingPrompt final : public Prompt {
public:
    PromptAnswer show(std::string_view text, PromptIcon icon, PromptButtons buttons) override {
        std::lock_guard lock(mutex_);
        shown_.push_back(std::string(text));
        icons_.push_back(icon);
        return buttons == PromptButtons::YesNo ? PromptAnswer::Yes : PromptAnswer::Ok;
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
};

}  // namespace velkaro::test
