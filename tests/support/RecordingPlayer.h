#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/sound/Player.h"

namespace velkaro::test {

// A player that writes down what would be heard instead of playing it. With `playable`
// false it behaves as a machine without sound: every clip is skipped.
class RecordingPlayer final : public sound::Player {
public:
    bool playClip(int id, std::stop_token stop) override {
        if (stop.stop_requested()) {
            return false;
        }
        std::lock_guard lock(mutex_);
        attempted_.push_back(id);
        if (!playable.load()) {
            return false;
        }
        played_.push_back(id);
        return true;
    }

    [[nodiscard]] std::vector<int> played() const {
        std::lock_guard lock(mutex_);
        return played_;
    }
    // Every clip asked for, played or not.
    [[nodiscard]] std::vector<int> attempted() const {
        std::lock_guard lock(mutex_);
        return attempted_;
    }

    std::atomic<bool> playable{true};

private:
    mutable std::mutex mutex_;
    std::vector<int> played_;
    std::vector<int> attempted_;
};

}  // namespace velkaro::test
