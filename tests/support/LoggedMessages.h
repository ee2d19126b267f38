#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "records/EventLog.h"

namespace velkaro::test {

// The messages an event log writes while this object lives, in order; safe to read while
// other threads write events.
class LoggedMessages {
public:
    explicit LoggedMessages(EventLog& log) : log_(log) {
        observer_ = log_.subscribe([this](const LoggedEvent& e) {
            std::lock_guard lock(mutex_);
            messages_.push_back(e.message);
        });
    }
    ~LoggedMessages() { log_.unsubscribe(observer_); }
    LoggedMessages(const LoggedMessages&) = delete;
    LoggedMessages& operator=(const LoggedMessages&) = delete;

    [[nodiscard]] std::vector<std::string> all() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    EventLog& log_;
    int observer_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

}  // namespace velkaro::test
