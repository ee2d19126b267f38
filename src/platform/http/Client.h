#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace velkaro::http {

enum class Outcome { Ok, Failed, Stopped };

// What came of one request. Only a reply with a 2xx status counts as Ok.
struct Reply {
    Outcome outcome = Outcome::Failed;
    long status = 0;                 // the HTTP status, 0 when no reply arrived
    std::string error;               // why it failed, in words; empty when Ok
    bool reachedServer = false;      // a connection to the server (or proxy) was made
    std::vector<std::string> lines;  // the body of a GET, line by line

    [[nodiscard]] bool ok() const { return outcome == Outcome::Ok; }
};

struct Limits {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds total{30'000};
    std::size_t maxBody = 1U << 20U;  // a longer reply fails rather than filling memory
};

// Plain HTTP requests for the website update and the maker's web services, on libcurl.
// The agent is "Velkaro"; proxies come from the environment (http_proxy, no_proxy) as
// libcurl reads them; nothing is cached; every wait is bounded by the limits, and a stop
// ends a request at once. Safe to use from several threads at the same time.
class Client {
public:
    static constexpr std::string_view kAgent = "Velkaro";

    explicit Client(Limits limits = {});

    // GET http://<hostPort><path>. A line ends at a line feed, which is not part of it;
    // a carriage return before the line feed is dropped as well.
    [[nodiscard]] Reply get(std::string_view hostPort, std::string_view path,
                            std::stop_token stop) const;
    // POST of an application/x-www-form-urlencoded body; the reply's body is not kept.
    [[nodiscard]] Reply postForm(std::string_view hostPort, std::string_view path,
                                 std::string_view body, std::stop_token stop) const;

private:
    Limits limits_;
};

// Splits a body into lines as Client::get does.
std::vector<std::string> splitLines(std::string_view body);

}  // namespace velkaro::http
