/*
 * Opens a TCP listener on the loopback address and reports its descriptor and port.
 */
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velkaro::test {

LoopbackListener listenOnLoopback(int backlog) {
    LoopbackListener out;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, which asks the system to choose a free one.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    auto* address = reinterpret_cast<sockaddr*>(&a);
    // The order matters: getsockname can give the chosen port only after bind, and writes it into
    // `a`.
    if (fd < 0 || ::bind(fd, address, size) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, address, &size) != 0) {
        if (fd >= 0) ::close(fd);
        return out;
    }
    out.fd = fd;
    out.port = ntohs(a.sin_port);
    return out;
}

}  // namespace velkaro::test
