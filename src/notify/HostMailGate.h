#pragma once

#include <mutex>
#include <set>
#include <string>

namespace velkaro {

// Fleet mode's form of the one-mail rule: after a host's mail, no rule mails that host
// again until it is cleared (seen with nothing above a trigger, or lost and back). A mail
// that did not go out gives its host back, so the next firing tries again.
class HostMailGate {
public:
    // True (and the host taken) when `address` may be mailed now.
    bool take(const std::string& address) {
        std::lock_guard lock(mutex_);
        return mailed_.insert(address).second;
    }
    void clear(const std::string& address) {
        std::lock_guard lock(mutex_);
        mailed_.erase(address);
    }
    [[nodiscard]] bool mailed(const std::string& address) const {
        std::lock_guard lock(mutex_);
        return mailed_.count(address) != 0;
    }

private:
    mutable std::mutex mutex_;
    std::set<std::string> mailed_;
};

}  // namespace velkaro
