/*
 * Walks the active host list on its own thread and asks the owner to connect to each address in
 * turn. run waits until the list is active, buildPass expands the stored entries into addresses,
 * and visit announces one address and counts down its stay. The connection state, shared with
 * other code, decides whether run moves on to the next address. A stop request ends the waits and
 * with them the thread.
 */
#include "hosts/HostRoundRobin.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "hosts/HostListStore.h"
#include "hosts/HostRange.h"
#include "hosts/RoundRobinOwner.h"
#include "monitor/MonitorState.h"
#include "platform/time/Clock.h"
#include "platform/time/WakeWait.h"

namespace velkaro {
namespace {

using std::chrono::milliseconds;
constexpr milliseconds kSecond{1000};

}  // namespace

HostRoundRobin::HostRoundRobin(Deps deps) : d_(deps) {}

HostRoundRobin::~HostRoundRobin() {
    stop();
}

// The thread uses owner through a pointer, so it must live until stop returns. While a thread is
// joinable the call does nothing, even with another owner.
void HostRoundRobin::start(RoundRobinOwner& owner) {
    if (thread_.joinable()) {
        return;
    }
    owner_ = &owner;
    thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

void HostRoundRobin::stop() {
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

std::string HostRoundRobin::currentText() const {
    std::lock_guard lock(textMutex_);
    return currentText_;
}

void HostRoundRobin::post(RoundRobinMessage kind, int seconds) {
    owner_->postRoundRobin(kind, seconds, currentText());
}

// The two vectors run in parallel: if entry 2 is a range of five addresses, five consecutive slots
// of entryOf_ hold 2.
void HostRoundRobin::buildPass() {
    addresses_.clear();
    entryOf_.clear();
    const std::vector<std::string> texts = d_.store.readTexts();
    for (std::size_t entry = 0; entry < texts.size(); ++entry) {
        for (std::string& address : expand(texts[entry])) {
            if (addresses_.size() == kCapacity) {
                return;  // entries beyond the capacity are left out of the pass
            }
            addresses_.push_back(std::move(address));
            entryOf_.push_back(static_cast<std::int32_t>(entry));
        }
    }
}

bool HostRoundRobin::visit(std::size_t i, std::stop_token stop) {
    {
        // Released before post, which takes the same lock again through currentText.
        std::lock_guard lock(textMutex_);
        currentText_ = addresses_[i];
    }
    // Set before Connect is posted, so that the entry index already matches the address when the
    // message arrives.
    d_.state.currentEntryIndex.store(entryOf_[i]);
    post(RoundRobinMessage::Connect, 0);

    // An interval of 5 gives 300 one-second steps; it is widened before the multiplication so that
    // a large one does not overflow 32 bits.
    const std::int64_t dwell = static_cast<std::int64_t>(d_.hostListInterval.load()) * 60;
    if (dwell == 0) {
        // An interval of 0 (only from a hand-edited store) still stays a second per address,
        // so the list is never walked at full speed.
        if (!d_.clock.sleepFor(kSecond, stop)) {
            return false;
        }
    }
    for (std::int64_t n = dwell; n >= 1 && active(); --n) {
        post(RoundRobinMessage::Countdown, static_cast<int>(std::min<std::int64_t>(n, INT_MAX)));
        if (!d_.clock.sleepFor(kSecond, stop)) {
            return false;
        }
        // Set anew each time, because an exchange that fails overwrites it. Only Failed becomes
        // Ready; other states are left alone.
        ConnectState failed = ConnectState::Failed;
        d_.state.connectState.compare_exchange_strong(failed, ConnectState::Ready);
    }
    return true;
}

void HostRoundRobin::run(std::stop_token stop) {
    while (!stop.stop_requested()) {
        if (!sleepUntil(d_.clock, stop, {d_.settingsChanged}, [this] { return active(); })) {
            return;
        }
        bool switchedOff = false;
        while (!switchedOff) {
            // Read again for each pass, so a list stored meanwhile takes effect at the next one.
            buildPass();
            if (addresses_.empty()) {
                // An active but empty list is read again once a second.
                if (!d_.clock.sleepFor(kSecond, stop)) {
                    return;
                }
            }
            std::size_t i = 0;
            while (i < addresses_.size()) {
                if (!active()) {
                    break;
                }
                if (!visit(i, stop)) {
                    return;
                }
                // While the state is still Connecting, i stays and the same address is visited
                // again.
                if (d_.state.connectState.load() != ConnectState::Connecting) {
                    ++i;
                }
            }
            switchedOff = !active();
        }
        post(RoundRobinMessage::Countdown, 0);
    }
}

}  // namespace velkaro
