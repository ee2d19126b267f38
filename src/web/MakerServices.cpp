/*
 * Runs the requests to the maker's server and reduces each HTTP reply to a ServiceStatus. The two
 * file requests share fetchFile, which checks for a route before it downloads, and they parse the
 * lines only when the status is Done. Feedback is posted without the route check, so its status
 * comes from the reply alone. The stop token is handed down through each step, so a stop can show
 * up as Stopped from either the check or the transfer.
 */
#include "web/MakerServices.h"

#include <utility>

#include "platform/net/RouteCheck.h"
#include "web/ServicesHost.h"

namespace velkaro {
namespace {

ServiceStatus statusOf(const http::Reply& reply) {
    switch (reply.outcome) {
        case http::Outcome::Ok:
            return ServiceStatus::Done;
        case http::Outcome::Stopped:
            return ServiceStatus::Stopped;
        case http::Outcome::Failed:
            break;
    }
    // Only a failed outcome gets here; reachedServer then tells a broken transfer from a server
    // that was not reached.
    return reply.reachedServer ? ServiceStatus::TransferFailed : ServiceStatus::Unreachable;
}

}  // namespace

MakerServices::MakerServices(std::string hostPort, http::Limits limits)
    : hostPort_(std::move(hostPort)), http_(limits) {}

bool MakerServices::connected(std::stop_token stop) const {
    return net::hasRouteTo(std::string(hostOfHostPort(hostPort_)), std::move(stop));
}

std::vector<std::string> MakerServices::fetchFile(const char* path, std::stop_token stop,
                                                  ServiceStatus& status) const {
    if (!connected(stop)) {
        // The route check also returns false when it was stopped, so the token is asked before the
        // result is reported as a missing route.
        status = stop.stop_requested() ? ServiceStatus::Stopped : ServiceStatus::NotConnected;
        return {};
    }
    http::Reply reply = http_.get(hostPort_, path, std::move(stop));
    status = statusOf(reply);
    if (status == ServiceStatus::TransferFailed) {
        status = ServiceStatus::Unreachable;  // a file is either got or not
    }
    return std::move(reply.lines);
}

UpdateCheckOutcome MakerServices::checkForUpdate(std::stop_token stop) const {
    UpdateCheckOutcome outcome;
    // fetchFile sets outcome.status through its reference parameter; on any status but Done the
    // file keeps its defaults.
    const std::vector<std::string> lines = fetchFile(kVersionPath, std::move(stop), outcome.status);
    if (outcome.status == ServiceStatus::Done) {
        outcome.file = readVersionFile(lines);
    }
    return outcome;
}

MessageOutcome MakerServices::fetchMessage(std::stop_token stop) const {
    MessageOutcome outcome;
    const std::vector<std::string> lines = fetchFile(kMessagePath, std::move(stop), outcome.status);
    if (outcome.status == ServiceStatus::Done) {
        outcome.file = readMessageFile(lines);
    }
    return outcome;
}

ServiceStatus MakerServices::sendFeedback(const std::string& body, std::stop_token stop) const {
    return statusOf(http_.postForm(hostPort_, kFeedbackPath, body, std::move(stop)));
}

}  // namespace velkaro
