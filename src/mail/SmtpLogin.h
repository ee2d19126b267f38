#pragma once

#include <string>
#include <string_view>

namespace velkaro::mail {

// What a server's reply to EHLO offers of what this client can use.
struct EhloFeatures {
    bool startTls = false;
    bool authPlain = false;
    bool authLogin = false;
};

// Reads the extension lines of an EHLO reply (its lines joined by CR LF, as the reply
// reader gives them): "250-STARTTLS", "250 AUTH LOGIN PLAIN", and the older "AUTH=LOGIN".
// Keywords are compared without regard to case; the first line is the greeting.
EhloFeatures parseEhloReply(std::string_view reply);

// The extensions of an EHLO reply as a short text for messages: "SIZE 1000, 8BITMIME", or
// "nothing" when it offers none.
std::string ehloExtensions(std::string_view reply);

// RFC 4648 base64 with padding, as SMTP AUTH carries its data.
std::string base64(std::string_view data);

// The AUTH PLAIN command with its initial response (RFC 4616: no authorisation identity,
// then the user and the password, each after a NUL), line end included.
std::string authPlainCommand(std::string_view user, std::string_view password);

}  // namespace velkaro::mail
