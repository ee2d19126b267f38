#pragma once

namespace velkaro::test {

// A listening TCP socket on 127.0.0.1 with a port of its own; fd -1 and port 0 when none
// could be made. The caller closes it.
struct LoopbackListener {
    int fd = -1;
    int port = 0;
};
LoopbackListener listenOnLoopback(int backlog = 16);

}  // namespace velkaro::test
