#pragma once

#include <chrono>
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

// Where a session failed: the step ("connect", "greeting", "HELO", "MAIL FROM",
// "RCPT TO", "DATA", "message", "QUIT") and the server's reply, or the local reason when
// no reply came ("stopped" when the session was asked to stop).
struct SmtpFailure {
    std::string step;
    std::string reply;
};

// Plain SMTP for one notification: HELO, no authentication, no encryption, one message
// per connection. Used by one thread; several may run at once, each with its own. Every
// wait on the server also ends at once when `stop` is asked to stop.
class CSMTPConnection {
public:
    explicit CSMTPConnection(SmtpTimeouts timeouts = {}, std::stop_token stop = {});
    ~CSMTPConnection();  // disconnects first when still connected
    CSMTPConnection(const CSMTPConnection&) = delete;
    CSMTPConnection& operator=(const CSMTPConnection&) = delete;

    // Connects to `host` (dotted IPv4 address or name) and `port`, reads the 220 greeting
    // and says HELO. On a failed greeting or HELO it disconnects again.
    bool Connect(const std::string& host, int port);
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
    std::string pending_;  // bytes received beyond the last reply
    SmtpFailure failure_;
};

}  // namespace velkaro::mail
