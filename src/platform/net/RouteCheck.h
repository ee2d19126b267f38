#pragma once

#include <stop_token>
#include <string>

namespace velkaro::net {

// Whether this machine can reach `host` at all: the name resolves and the kernel has a
// route to one of its addresses (a UDP socket connects to it; nothing is sent). The
// look-up runs on a thread of its own, so a stop returns false at once and a slow
// resolver finishes alone.
bool hasRouteTo(const std::string& host, std::stop_token stop);

}  // namespace velkaro::net
