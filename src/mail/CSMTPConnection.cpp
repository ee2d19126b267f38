/*
 * Carries a mail through an SMTP dialogue on one TCP stream: Connect opens it and gets past
 * greeting and HELO, Send walks through envelope and data, and Disconnect says QUIT and closes.
 * What is sent goes through transmit and what is answered through readReply; they share pending_
 * for bytes not yet used and set broken_ once the link is of no more use. Failures end in fail, so
 * lastFailure tells the cause after Connect or Send returns false. Send needs a successful Connect
 * first.
 */
#include "mail/CSMTPConnection.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "mail/AsciiMailbox.h"
#include "mail/SmtpReply.h"

namespace velkaro::mail {

namespace {

using Steady = std::chrono::steady_clock;

// A reply larger than this is not one a mail server sends; it ends the session instead of
// growing without bound.
constexpr std::size_t kMaxReplyBytes = std::size_t{64} * 1024;

// A mailbox that can go between "<" and ">" of MAIL FROM or RCPT TO without changing the
// command: no line end (which would start a command of its own), no control character,
// no angle bracket.
bool isSafePath(std::string_view address) {
    // Below 33 covers the blank as well as CR, LF and tab. The cast keeps bytes from 0x80 up from
    // comparing as negative where char is signed.
    return std::none_of(address.begin(), address.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 33 || byte == 127 || c == '<' || c == '>';
    });
}

bool isHostNameText(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '.' || c == '_';
    });
}

}  // namespace

std::optional<std::string> CSMTPConnection::envelopeAddress(std::string_view address,
                                                            std::string& error) {
    auto ascii = asciiMailbox(address, error);
    // The check runs on the converted text, because that is what goes between the angle brackets.
    if (ascii && !isSafePath(*ascii)) {
        error = fmt::format("the address \"{}\" cannot be sent", address);
        return std::nullopt;
    }
    return ascii;
}

SmtpFailure CSMTPConnection::unsendableAddress(const CMailMessage& message) {
    std::string error;
    if (!envelopeAddress(message.sender.address, error)) {
        return {"MAIL FROM", error};
    }
    for (const auto& recipient : message.recipients) {
        if (!envelopeAddress(recipient.address, error)) {
            return {"RCPT TO", error};
        }
    }
    return {};
}

CSMTPConnection::CSMTPConnection(SmtpTimeouts timeouts, std::stop_token stop)
    : timeouts_(timeouts) {
    stream_.stopOn(std::move(stop));
}

CSMTPConnection::~CSMTPConnection() {
    if (connected_) {
        Disconnect();
    }
}

bool CSMTPConnection::fail(std::string_view step, std::string reply) {
    // Only the first failure is kept: when HELO is refused and the QUIT that follows fails as
    // well, the caller still sees the HELO reply.
    if (failure_.step.empty()) {
        failure_ = SmtpFailure{std::string(step), std::move(reply)};
    }
    return false;
}

bool CSMTPConnection::Connect(const std::string& host, int port) {
    // An old session is ended before failure_ is reset, so a failed QUIT of that session does not
    // show up as a failure of the new one.
    if (connected_) {
        Disconnect();
    }
    stream_.close();
    failure_ = {};
    pending_.clear();
    broken_ = false;
    if (!stream_.connect(host, port, timeouts_.connect)) {
        return fail("connect", stream_.lastError());
    }
    // Set before the greeting is read, so that Disconnect below still sends QUIT when the server
    // answers with a code that is not accepted.
    connected_ = true;
    if (!readReply("greeting", {220}) ||
        !command("HELO", fmt::format("HELO {}\r\n", heloName()), {250})) {
        Disconnect();
        return false;
    }
    return true;
}

std::string CSMTPConnection::heloName() const {
    std::string name = net::localHostName();
    if (isHostNameText(name)) {
        return name;
    }
    // An empty name or one with other characters gives way to the local address in square
    // brackets, the SMTP form of an address literal. The stream must be connected by now for it to
    // have a local address.
    const std::string address = stream_.localAddress();
    return address.empty() ? "localhost" : "[" + address + "]";
}

std::string CSMTPConnection::messageData(const CMailMessage& message) {
    std::string data = message.BuildHeader();
    for (const auto& piece : message.BuildBody()) {
        data += piece;
    }
    return data;
}

bool CSMTPConnection::Send(const CMailMessage& message) {
    if (!connected_) {
        return fail("MAIL FROM", "not connected");
    }
    std::string error;
    const auto from = envelopeAddress(message.sender.address, error);
    if (!from) {
        return fail("MAIL FROM", error);
    }
    if (!command("MAIL FROM", fmt::format("MAIL FROM:<{}>\r\n", *from), {250})) {
        return false;
    }
    for (const auto& recipient : message.recipients) {
        const auto to = envelopeAddress(recipient.address, error);
        if (!to) {
            // One recipient that is refused, here or by the server, ends the whole Send before
            // DATA, so none of the recipients gets the message.
            return fail("RCPT TO", error);
        }
        // 251: the server forwards the message itself; the recipient is accepted.
        if (!command("RCPT TO", fmt::format("RCPT TO:<{}>\r\n", *to), {250, 251})) {
            return false;
        }
    }
    if (!command("DATA", "DATA\r\n", {354})) {
        return false;
    }
    std::string data = messageData(message);
    // The first CR LF ends the last body line, so that the dot stands alone on its line. Without
    // it the server would not see the end of the data and would go on waiting.
    data += "\r\n.\r\n";
    if (!transmit("message", data)) {
        return false;
    }
    return readReply("message", {250});
}

bool CSMTPConnection::Disconnect() {
    bool said221 = false;
    if (connected_) {
        // After a refused command broken_ is still false and QUIT is sent; after a timeout or a
        // lost connection it is skipped, which saves another wait of up to replySilence.
        if (!broken_ && transmit("QUIT", "QUIT\r\n")) {
            said221 = readReply("QUIT", {221});
        }
        connected_ = false;
    }
    stream_.close();
    pending_.clear();
    return said221;
}

bool CSMTPConnection::command(std::string_view step, const std::string& line,
                              std::initializer_list<int> accepted) {
    return transmit(step, line) && readReply(step, accepted);
}

bool CSMTPConnection::transmit(std::string_view step, std::string_view data) {
    if (!stream_.isOpen()) {
        return fail(step, "not connected");
    }
    if (!stream_.sendAll(data, timeouts_.replySilence)) {
        broken_ = true;
        return fail(step, stream_.lastError());
    }
    return true;
}

bool CSMTPConnection::readReply(std::string_view step, std::initializer_list<int> accepted) {
    if (!stream_.isOpen()) {
        return fail(step, "not connected");
    }
    auto lastData = Steady::now();
    // The first pass scans without reading, since pending_ may already hold a whole reply that
    // arrived together with the previous one.
    bool scanNeeded = true;
    for (;;) {
        if (scanNeeded) {
            const SmtpReplyScan scan = scanSmtpReply(pending_);
            if (scan.status == SmtpReplyScan::Status::Malformed) {
                broken_ = true;
                return fail(step, fmt::format("malformed reply: {}", scan.text));
            }
            if (scan.status == SmtpReplyScan::Status::Complete) {
                // Only the scanned reply is removed; bytes after it stay for the next call. It is
                // removed even when its code is refused, so that the answer to a later QUIT is not
                // mixed up with it.
                pending_.erase(0, scan.length);
                if (std::find(accepted.begin(), accepted.end(), scan.code) == accepted.end()) {
                    return fail(step, scan.text);
                }
                return true;
            }
        }
        if (pending_.size() > kMaxReplyBytes) {
            broken_ = true;
            return fail(step, "the server's reply is too long");
        }
        // lastData moves with each arrival, so the limit applies to the gap between arrivals and
        // not to the whole reply.
        const auto silence =
            timeouts_.replySilence -
            std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - lastData);
        if (silence <= std::chrono::milliseconds::zero()) {
            broken_ = true;
            return fail(step, "no reply from the server in time");
        }
        const std::size_t before = pending_.size();
        const net::ReadResult got = stream_.receiveSome(pending_, 4096, silence);
        if (got != net::ReadResult::Data) {
            broken_ = true;
            std::string why = stream_.lastError();
            if (!pending_.empty() && got != net::ReadResult::Stopped) {
                why += fmt::format(" (after \"{}\")", pending_);
            }
            return fail(step, why);
        }
        lastData = Steady::now();
        // A reply can only become complete with a line end, so a new scan waits for one among the
        // new bytes. If "250 O" arrives and then "K\r\n", only the second read leads to a scan.
        scanNeeded = pending_.find('\n', before) != std::string::npos;
    }
}

}  // namespace velkaro::mail
