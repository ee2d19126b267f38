#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace velkaro::test {

struct RecordedRequest {
    std::string method;
    std::string uri;  // as requested: path and query
    std::map<std::string, std::string> headers;
    std::string body;
};

// A real lighttpd on a free loopback port for the life of the object. By default every
// address runs a recording CGI script (record_request.py) that answers with the replies a
// test puts down; given a folder, /cgi-bin/ runs the Python scripts in it instead.
class WebServer {
public:
    WebServer();
    // `environment` goes to the scripts ("NAME" -> "value").
    WebServer(const std::filesystem::path& cgiFolder,
              const std::map<std::string, std::string>& environment);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    [[nodiscard]] bool running() const { return pid_ > 0; }
    [[nodiscard]] int port() const { return port_; }
    // "127.0.0.1:PORT"
    [[nodiscard]] std::string hostPort() const;

    // The next request for `uri` (path and query, as sent) gets this answer; the last one
    // put down answers every later request as well.
    void reply(const std::string& uri, const std::string& body, int status = 200,
               double delaySeconds = 0);
    [[nodiscard]] std::vector<RecordedRequest> requests() const;
    // Waits in real time until `count` requests have arrived.
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds limit = std::chrono::seconds(15)) const;

    // The server goes down, and comes up again on the same port.
    void stop();
    bool start();

private:
    void writeConfig(const std::string& routing, const std::map<std::string, std::string>& env);

    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
};

}  // namespace velkaro::test
