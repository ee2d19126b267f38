#pragma once

#include <functional>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "fleet/FleetHostSnapshot.h"

namespace velkaro::fleet {

// The fleet's subscribers. Workers call them at the same time (each with its own host);
// unsubscribe waits until no call is running, so a subscriber's owner may go right after.
class SubscriberList {
public:
    using Subscriber = std::function<void(const FleetHostSnapshot&)>;

    int add(Subscriber subscriber) {
        std::unique_lock lock(mutex_);
        subscribers_.emplace_back(nextId_, std::move(subscriber));
        return nextId_++;
    }
    void remove(int id) {
        std::unique_lock lock(mutex_);
        std::erase_if(subscribers_, [id](const auto& entry) { return entry.first == id; });
    }
    void publish(const FleetHostSnapshot& host) const {
        std::shared_lock lock(mutex_);
        for (const auto& [id, subscriber] : subscribers_) {
            subscriber(host);
        }
    }

private:
    mutable std::shared_mutex mutex_;
    std::vector<std::pair<int, Subscriber>> subscribers_;
    int nextId_ = 1;
};

}  // namespace velkaro::fleet
