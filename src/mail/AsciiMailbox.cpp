/*
 * Returns an ASCII address as it came, with no check of its form, and otherwise converts the part
 * after the last @ with libidn2, while the part before it must already be ASCII. Only a refusal
 * writes to error.
 */
#include "mail/AsciiMailbox.h"

#include <fmt/format.h>
#include <idn2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace velkaro::mail {

namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::optional<std::string> asciiMailbox(std::string_view address, std::string& error) {
    if (isAscii(address)) {
        return std::string(address);
    }
    // Without an @ local is empty, and the npos test below refuses the address, so at + 1 is only
    // computed from a real position.
    const std::size_t at = address.rfind('@');
    const std::string_view local = address.substr(0, at == std::string_view::npos ? 0 : at);
    if (at == std::string_view::npos || !isAscii(local)) {
        error = fmt::format(
            "the address \"{}\" has characters beyond ASCII before the @, which only a mail "
            "server with SMTPUTF8 takes; Velkaro does not send it",
            address);
        return std::nullopt;
    }
    const std::string domain(address.substr(at + 1));
    char* converted = nullptr;
    const int rc =
        idn2_to_ascii_8z(domain.c_str(), &converted, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    // Takes the buffer before rc is checked, so the error return frees it too.
    const std::unique_ptr<char, decltype(&idn2_free)> owner(converted, &idn2_free);
    if (rc != IDN2_OK || converted == nullptr) {
        error =
            fmt::format("the domain of the address \"{}\" is not a valid international name: {}",
                        address, idn2_strerror(rc));
        return std::nullopt;
    }
    return fmt::format("{}@{}", local, converted);
}

}  // namespace velkaro::mail
