/*
 * Runs a TLS client session through OpenSSL over an already connected socket. `open` does the
 * setup without sending or receiving; `handshake` is then called again after each WantRead or
 * WantWrite until it is Done. The handshake, `write` and `read` each clear the thread's error
 * queue and errno, make one OpenSSL call and pass a failure to `result`, which turns it into a
 * step and a message. Underneath, a small BIO moves the bytes and flags calls that would block,
 * which is where the two Want steps come from.
 */
#include "platform/net/TlsChannel.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace velkaro::net {

namespace {

struct ContextFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
    void operator()(SSL* s) const { SSL_free(s); }
};
struct MethodFree {
    void operator()(BIO_METHOD* m) const { BIO_meth_free(m); }
};

// The socket under the channel, read and written with recv and send so that a peer that
// went away never raises SIGPIPE (OpenSSL's own socket BIO writes with write()).
int socketOf(BIO* bio) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(BIO_get_data(bio)));
}

int bioWrite(BIO* bio, const char* data, int size) {
    // A retry flag left from an earlier call would make a hard error look like one worth
    // repeating.
    BIO_clear_retry_flags(bio);
    const ssize_t sent = ::send(socketOf(bio), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    // With the flag set, the -1 comes out of `result` as WantWrite; without it, as a failure
    // described by errno. An interrupted call counts as one to repeat.
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        BIO_set_retry_write(bio);
    }
    return static_cast<int>(sent);
}

int bioRead(BIO* bio, char* buffer, int size) {
    BIO_clear_retry_flags(bio);
    const ssize_t got = ::recv(socketOf(bio), buffer, static_cast<std::size_t>(size), 0);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        BIO_set_retry_read(bio);
    }
    // A 0, the peer's end of stream, goes up without a retry flag, so it is not taken for a wait.
    return static_cast<int>(got);
}

// OpenSSL flushes its BIO during the handshake and takes 0 for a failure. Nothing is buffered
// here, so a flush has succeeded at once; other commands are answered as unsupported.
long bioControl(BIO* /*bio*/, int command, long /*number*/, void* /*pointer*/) {
    return command == BIO_CTRL_FLUSH ? 1 : 0;
}

const BIO_METHOD* socketMethod() {
    // Built once, on first use, and shared by all channels; the initialisation of a local static
    // is thread-safe.
    static const std::unique_ptr<BIO_METHOD, MethodFree> method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "velkaro socket");
        BIO_meth_set_write(m, bioWrite);
        BIO_meth_set_read(m, bioRead);
        BIO_meth_set_ctrl(m, bioControl);
        return std::unique_ptr<BIO_METHOD, MethodFree>(m);
    }();
    return method.get();
}

// OpenSSL's reason for the oldest error of this thread, or `fallback`.
std::string queuedReason(const char* fallback) {
    // Takes the oldest entry and drops the rest, so that they are not blamed for a later call. The
    // entry may have no text, hence the number as a last resort.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (code == 0) {
        return fallback;
    }
    const char* reason = ERR_reason_error_string(code);
    return reason != nullptr ? reason : fmt::format("OpenSSL error {:#x}", code);
}

std::string errnoText(int error) {
    char buffer[256] = {};
    // This is the GNU strerror_r: its text may lie outside `buffer`, so the returned pointer is
    // what counts.
    return strerror_r(error, buffer, sizeof buffer);
}

bool isDottedAddress(const std::string& host) {
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1;
}

// SNI; SSL_set_tlsext_host_name is a macro with a C cast.
bool sendServerName(SSL* ssl, const std::string& host) {
    return SSL_ctrl(ssl, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                    const_cast<char*>(host.c_str())) == 1;
}

}  // namespace

// SSL_free releases the BIO as well, but the BIO's method has no destroy callback, so the
// descriptor stays open and closing it is left to the caller.
struct TlsChannel::Parts {
    std::unique_ptr<SSL_CTX, ContextFree> context;
    std::unique_ptr<SSL, SslFree> ssl;
    std::string host;
};

TlsChannel::TlsChannel(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Defined here because destroying `parts_` needs the complete Parts, which the header only
// declares.
TlsChannel::~TlsChannel() = default;

std::unique_ptr<TlsChannel> TlsChannel::open(int fd, const TlsOptions& options,
                                             std::string& error) {
    ERR_clear_error();
    auto parts = std::make_unique<Parts>();
    parts->host = options.host;
    parts->context.reset(SSL_CTX_new(TLS_client_method()));
    SSL_CTX* context = parts->context.get();
    if (context == nullptr) {
        error = "cannot set up TLS: " + queuedReason("out of memory");
        return nullptr;
    }
    SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    // Without a callback of our own, a certificate that fails verification ends the handshake.
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    const bool trusted =
        options.caFile.empty()
            ? SSL_CTX_set_default_verify_paths(context) == 1
            : SSL_CTX_load_verify_locations(context, options.caFile.c_str(), nullptr) == 1;
    if (!trusted) {
        error = options.caFile.empty()
                    ? "cannot load the system's trusted certificates: " + queuedReason("unknown")
                    : fmt::format("cannot load the CA file {}: {}", options.caFile,
                                  queuedReason("unreadable"));
        return nullptr;
    }
    parts->ssl.reset(SSL_new(context));
    SSL* ssl = parts->ssl.get();
    // Skipped when SSL_new failed, so the one null check below covers both.
    BIO* bio = ssl != nullptr ? BIO_new(socketMethod()) : nullptr;
    if (bio == nullptr) {
        error = "cannot set up TLS: " + queuedReason("out of memory");
        return nullptr;
    }
    // The descriptor itself is stored in the pointer (7 becomes the pointer value 7) and
    // `socketOf` casts it back; nothing is allocated.
    BIO_set_data(bio, reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)));
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    // One BIO serves both directions, and the SSL object owns it from here on.
    SSL_set_bio(ssl, bio, bio);
    X509_VERIFY_PARAM* check = SSL_get0_param(ssl);
    bool named = false;
    if (isDottedAddress(options.host)) {
        named = X509_VERIFY_PARAM_set1_ip_asc(check, options.host.c_str()) == 1;
    } else {
        // Refuses patterns such as "www*.example.com"; a whole label, "*.example.com", still
        // matches.
        X509_VERIFY_PARAM_set_hostflags(check, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
        named = X509_VERIFY_PARAM_set1_host(check, options.host.c_str(), 0) == 1 &&
                sendServerName(ssl, options.host);
    }
    if (!named) {
        error = fmt::format("cannot check a certificate for \"{}\": {}", options.host,
                            queuedReason("not a host name"));
        return nullptr;
    }
    // SSL_do_handshake needs to know its side first: this one is the client.
    SSL_set_connect_state(ssl);
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<TlsChannel>(new TlsChannel(std::move(parts)));
}

TlsChannel::Step TlsChannel::result(int rc, const char* what) {
    SSL* ssl = parts_->ssl.get();
    // Must follow the failed call directly, on the same thread: SSL_get_error also looks at that
    // thread's error queue.
    const int reason = SSL_get_error(ssl, rc);
    switch (reason) {
        case SSL_ERROR_WANT_READ:
            return Step::WantRead;
        case SSL_ERROR_WANT_WRITE:
            return Step::WantWrite;
        case SSL_ERROR_ZERO_RETURN:
            error_ = "the server closed the connection";
            return Step::Closed;
        default:
            break;
    }
    // Asked before the error queue, because it tells what is wrong with the certificate (expired,
    // unknown issuer), where the queue has only a general verification error.
    const long verified = SSL_get_verify_result(ssl);
    if (verified != X509_V_OK) {
        ERR_clear_error();
        error_ = fmt::format("the certificate of {} is not trusted: {}", parts_->host,
                             X509_verify_cert_error_string(verified));
        return Step::Failed;
    }
    if (reason == SSL_ERROR_SYSCALL && ERR_peek_error() == 0) {
        // Copied at once, since formatting may change errno. As each operation set it to 0
        // beforehand, 0 here means that no system call failed: the stream just ended, so the step
        // is Closed.
        const int err = errno;
        error_ = err != 0 ? fmt::format("{} failed: {}", what, errnoText(err))
                          : std::string("the server closed the connection");
        return err != 0 ? Step::Failed : Step::Closed;
    }
    error_ = fmt::format("{} failed: {}", what, queuedReason("unknown error"));
    return Step::Failed;
}

TlsChannel::Step TlsChannel::handshake() {
    ERR_clear_error();
    errno = 0;
    const int rc = SSL_do_handshake(parts_->ssl.get());
    return rc == 1 ? Step::Done : result(rc, "TLS handshake");
}

// After a Want step, call again with the same data at the same address, as OpenSSL requires by
// default. Partial writes are not enabled, so Done means that all of `data` was taken.
TlsChannel::Step TlsChannel::write(std::string_view data, std::size_t& written) {
    written = 0;
    ERR_clear_error();
    errno = 0;
    const int rc = SSL_write_ex(parts_->ssl.get(), data.data(), data.size(), &written);
    return rc == 1 ? Step::Done : result(rc, "TLS send");
}

// Done may bring fewer than `size` bytes. OpenSSL can hold decrypted bytes that poll does not see,
// so read on until WantRead before waiting for the socket.
TlsChannel::Step TlsChannel::read(char* buffer, std::size_t size, std::size_t& got) {
    got = 0;
    ERR_clear_error();
    errno = 0;
    const int rc = SSL_read_ex(parts_->ssl.get(), buffer, size, &got);
    return rc == 1 ? Step::Done : result(rc, "TLS receive");
}

void TlsChannel::shutdown() {
    ERR_clear_error();
    // The result is ignored: the connection is ending either way, and the queue is cleared so that
    // no later call inherits the error.
    SSL_shutdown(parts_->ssl.get());
    ERR_clear_error();
}

}  // namespace velkaro::net
