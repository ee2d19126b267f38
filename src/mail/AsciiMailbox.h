#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velkaro::mail {

// An e-mail address (UTF-8) in the form that MAIL FROM, RCPT TO and the header carry
// without SMTPUTF8, which this client does not use: a domain with characters beyond ASCII
// becomes its IDNA form ("bücher.example" -> "xn--bcher-kva.example"); an ASCII address
// stays as it is. A part before the "@" with characters beyond ASCII can only travel with
// SMTPUTF8: nothing then, with `error` saying so.
std::optional<std::string> asciiMailbox(std::string_view address, std::string& error);

}  // namespace velkaro::mail
