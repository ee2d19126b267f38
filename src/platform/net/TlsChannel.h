#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velkaro::net {

// How a TLS connection is checked: the server's certificate must chain to a trusted
// authority (those of `caFile`, or the system's when it is empty) and name `host`. A host
// given as a dotted address is checked against the certificate's IP addresses and is not
// sent as the server name (SNI); a name is checked against its DNS names and sent.
struct TlsOptions {
    std::string host;
    std::string caFile;
};

// OpenSSL over a connected non-blocking socket. The channel never waits: each call does
// what it can now and says which readiness it needs next, so that the owner waits for it
// under its own poll loop, time limits and stop token. It sends with MSG_NOSIGNAL.
class TlsChannel {
public:
    enum class Step { Done, WantRead, WantWrite, Closed, Failed };

    // Null, with `error` set, when the settings cannot be used (an unreadable CA file).
    static std::unique_ptr<TlsChannel> open(int fd, const TlsOptions& options, std::string& error);
    ~TlsChannel();
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // The handshake and the certificate's verification.
    Step handshake();
    // Encrypts from `data`; `written` tells how much was taken.
    Step write(std::string_view data, std::size_t& written);
    // Decrypts into `buffer`; `got` tells how much arrived.
    Step read(char* buffer, std::size_t size, std::size_t& got);
    // Sends the closing alert once, without waiting for the peer's.
    void shutdown();

    // Why the last call failed: the certificate's fault or OpenSSL's reason.
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    struct Parts;
    explicit TlsChannel(std::unique_ptr<Parts> parts);
    Step result(int rc, const char* what);

    std::unique_ptr<Parts> parts_;
    std::string error_;
};

}  // namespace velkaro::net
