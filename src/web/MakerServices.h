#pragma once

#include <stop_token>
#include <string>
#include <vector>

#include "platform/http/Client.h"
#include "web/MakerFiles.h"

namespace velkaro {

// How a request to the maker's server went.
enum class ServiceStatus {
    NotConnected,    // this machine has no route to the server
    Unreachable,     // the server could not be reached (name, connection, or its answer)
    TransferFailed,  // reached, but the transfer did not complete
    Done,
    Stopped,  // the one who asked went away
};

struct UpdateCheckOutcome {
    ServiceStatus status = ServiceStatus::Unreachable;
    VersionFile file;
};

struct MessageOutcome {
    ServiceStatus status = ServiceStatus::Unreachable;
    MessageFile file;
};

// The three requests of the Help menu on the maker's server: the version file, the message
// file and the feedback form. A small value: each worker takes its own copy.
class MakerServices {
public:
    static constexpr const char* kVersionPath = "/software/velkaro/index.txt";
    static constexpr const char* kMessagePath = "/software/velkaro/communicator.txt";
    static constexpr const char* kFeedbackPath = "/cgi-bin/sw_feedback/?";

    explicit MakerServices(std::string hostPort, http::Limits limits = {});

    [[nodiscard]] const std::string& hostPort() const { return hostPort_; }

    // Whether the machine has a route to the server at all.
    [[nodiscard]] bool connected(std::stop_token stop) const;
    // The two files: NotConnected without a route, else Unreachable or Done (or Stopped).
    [[nodiscard]] UpdateCheckOutcome checkForUpdate(std::stop_token stop) const;
    [[nodiscard]] MessageOutcome fetchMessage(std::stop_token stop) const;
    // Done, Unreachable (no connection to the server) or TransferFailed (sending or the
    // server's answer failed), or Stopped.
    [[nodiscard]] ServiceStatus sendFeedback(const std::string& body, std::stop_token stop) const;

private:
    std::vector<std::string> fetchFile(const char* path, std::stop_token stop,
                                       ServiceStatus& status) const;

    std::string hostPort_;
    http::Client http_;
};

}  // namespace velkaro
