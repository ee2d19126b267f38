/*
 * Tests reachability by connecting UDP sockets to the addresses of a host in turn until one
 * succeeds, on a detached thread that reports to the waiting caller through a shared Answer.
 */
#include "platform/net/RouteCheck.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace velkaro::net {
namespace {

bool routeExists(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (host.empty() || getaddrinfo(host.c_str(), "80", &hints, &found) != 0) {
        return false;
    }
    bool routed = false;
    for (addrinfo* a = found; a != nullptr && !routed; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd >= 0) {
            routed = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0;
            ::close(fd);
        }
    }
    freeaddrinfo(found);
    return routed;
}

struct Answer {
    std::mutex mutex;
    // The _any variant is needed because only it has a wait that takes a stop token.
    std::condition_variable_any ready;
    bool done = false;
    bool routed = false;
};

}  // namespace

bool hasRouteTo(const std::string& host, std::stop_token stop) {
    auto answer = std::make_shared<Answer>();
    // Captures by value: after a stop the caller returns first, and the thread still needs host
    // and its share of answer.
    std::thread([answer, host] {
        const bool routed = routeExists(host);
        {
            std::lock_guard lock(answer->mutex);
            answer->done = true;
            answer->routed = routed;
        }
        answer->ready.notify_all();
    }).detach();
    std::unique_lock lock(answer->mutex);
    answer->ready.wait(lock, stop, [&] { return answer->done; });
    // After a stop done may still be false, which gives false.
    return answer->done && answer->routed;
}

}  // namespace velkaro::net
