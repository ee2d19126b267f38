#pragma once

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace velkaro::test {

// A gate that work waits at until the test opens it (or, given a token, until its thread
// is asked to stop): a call that takes as long as the test wants.
class Gate {
public:
    // True when opened, false when stopped first.
    bool pass(std::stop_token stop = {}) {
        std::unique_lock lock(mutex_);
        return changed_.wait(lock, stop, [this] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool open_ = false;
};

}  // namespace velkaro::test
