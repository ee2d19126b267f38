#pragma once

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "mail/CMailMessage.h"
#include "platform/net/TcpStream.h"

namespace velkaro::mail {

struct SmtpTimeouts {
    std::chrono::milliseconds connect{30'000};
    // Longest silence tolerated while a reply is awaited (or while the server takes no data).
    std::chrono::milliseconds replySilence{60'000};
};

// Where a session failed: the step ("connect", "greeting", "HELO", "EHLO", "STARTTLS",
// "TLS", "AUTH", "MAIL FROM", "RCPT TO", "DATA", "message", "QUIT") and the server's
// reply, or the local reason when no reply came ("stopped" when the session was asked to
// stop). A reason never holds the password.
struct SmtpFailure {
    std::string step;
    std::string reply;
};

// How the connection is protected (the stored SmtpSecurity).
enum class SmtpSecurity : std::uint32_t {
    Plain = 0,     // plain TCP, as the system always spoke
    StartTls = 1,  // STARTTLS required: a server that does not offer it is refused
    Tls = 2,       // TLS from the first byte (port 465)
};

// How a session is opened beyond host and port.
struct SmtpSession {
    SmtpSecurity security = SmtpSecurity::Plain;
    std::string caFile;  // empty: the system's trusted certificates
    std::string user;    // empty: no login
    std::string password;
};

// SMTP for one notification, one message per connection. Plain and without a user it
// greets with HELO, as the system always did. With security or a user it greets with EHLO
// and reads the extensions; with STARTTLS it encrypts and greets again; with a user it
// logs in with AUTH PLAIN (or LOGIN when only that is offered), and never over an
// unencrypted connection. Used by one thread; several may run at once, each with its
// own. Every wait on the server also ends at once when `stop` is asked to stop.
class CSMTPConnection {
public:
    explicit CSMTPConnection(SmtpTimeouts timeouts = {}, std::stop_token stop = {});
    ~CSMTPConnection();  // disconnects first when still connected
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;

    // Connects to `host` (dotted IPv4 address or name) and `port`, reads the 220 greeting
    // and says HELO. On a failed greeting or HELO it disconnects again.
    bool Connect(const std::string& host, int port);
    // The same with the session's security and login. The certificate must be valid for
    // `host`. A login asked for without encryption is refused before connecting.
    bool Connect(const std::string& host, int port, const SmtpSession& session);
    // MAIL FROM, RCPT TO for each recipient, DATA, the message, and its end.
    bool Send(const CMailMessage& message);
    // QUIT and close; true when the server answered 221.
    bool Disconnect();

    [[nodiscard]] bool isConnected() const { return connected_; }
    // The first failure since Connect, if any (empty step when none).
    [[nodiscard]] const SmtpFailure& lastFailure() const { return failure_; }

    // The data that follows DATA for `message`: header, body, each line that begins with
    // "." already doubled by the encoders.
    static std::string messageData(const CMailMessage& message);

    // The address as MAIL FROM or RCPT TO carries it (a non-ASCII domain in its IDNA form),
    // or nothing, with `error` set, when it cannot be sent: a non-ASCII part before the
    // "@" (which needs SMTPUTF8), a line end, a control character or an angle bracket.
    static std::optional<std::string> envelopeAddress(std::string_view address, std::string& error);
    // The step ("MAIL FROM" or "RCPT TO") and reason of the first address of `message`
    // that cannot be sent, so that it is refused before connecting; an empty step if none.
    static SmtpFailure unsendableAddress(const CMailMessage& message);

private:
    bool greet(const std::string& host, const SmtpSession& session);
    bool ehlo();
    bool encrypt(std::string_view step, const std::string& host, const SmtpSession& session);
    bool logIn(const SmtpSession& session);
    bool command(std::string_view step, const std::string& line,
                 std::initializer_list<int> accepted);
    bool readReply(std::string_view step, std::initializer_list<int> accepted);
    bool transmit(std::string_view step, std::string_view data);
    bool fail(std::string_view step, std::string reply);
    [[nodiscard]] std::string heloName() const;

    SmtpTimeouts timeouts_;
    net::TcpStream stream_;
    bool connected_ = false;
    // Set when the connection can no longer carry a dialogue (silence, closed, garbled),
    // so Disconnect closes without waiting for an answer to QUIT.
    bool broken_ = false;
    std::string pending_;    // bytes received beyond the last reply
    std::string lastReply_;  // the text of the last complete reply
    std::string offered_;    // the extensions of the last EHLO reply, for messages
    SmtpFailure failure_;
};

}  // namespace velkaro::mail
