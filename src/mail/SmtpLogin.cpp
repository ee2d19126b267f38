/*
 * Interprets a server's EHLO reply and builds the AUTH PLAIN command. Both readers of the reply
 * walk it through forEachExtension, which leaves out the greeting: one sets flags from the
 * keywords, the other keeps the wording for messages. The functions work on their arguments alone
 * and keep no state.
 */
#include "mail/SmtpLogin.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace velkaro::mail {

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    // The lambda takes an unsigned char because toupper is undefined for the negative values a
    // plain char may have.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// The words of one extension line after its code and separator, in capitals.
void readExtension(std::string_view line, EhloFeatures& features) {
    // Too short for a code and separator; substr(4) would throw on such a line.
    if (line.size() < 4) {
        return;
    }
    std::string words = upper(line.substr(4));
    std::replace(words.begin(), words.end(), '=', ' ');  // "AUTH=LOGIN" of older servers
    std::size_t start = 0;
    std::string keyword;
    bool first = true;
    while (start < words.size()) {
        const std::size_t end = std::min(words.find(' ', start), words.size());
        const std::string word = words.substr(start, end - start);
        start = end + 1;
        if (word.empty()) {
            continue;
        }
        if (first) {
            keyword = word;
            first = false;
            // Flags are only ever switched on, so a server may spread its methods over several
            // lines, such as "AUTH PLAIN" and "AUTH=LOGIN", and both count.
            features.startTls = features.startTls || keyword == "STARTTLS";
            continue;
        }
        if (keyword == "AUTH") {
            features.authPlain = features.authPlain || word == "PLAIN";
            features.authLogin = features.authLogin || word == "LOGIN";
        }
    }
}

// Calls `take` with each line of the reply after the first (the greeting), without its
// line end.
template <class Take>
void forEachExtension(std::string_view reply, Take take) {
    bool greeting = true;
    while (!reply.empty()) {
        const std::size_t end = reply.find('\n');
        std::string_view line = reply.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (!greeting) {
            take(line);
        }
        greeting = false;
        // The last line may come without a line end, as scanSmtpReply drops the final one.
        if (end == std::string_view::npos) {
            break;
        }
        reply.remove_prefix(end + 1);
    }
}

}  // namespace

EhloFeatures parseEhloReply(std::string_view reply) {
    EhloFeatures features;
    forEachExtension(reply, [&](std::string_view line) { readExtension(line, features); });
    return features;
}

std::string ehloExtensions(std::string_view reply) {
    std::string out;
    forEachExtension(reply, [&](std::string_view line) {
        if (line.size() > 4) {
            out += (out.empty() ? "" : ", ") + std::string(line.substr(4));
        }
    });
    return out.empty() ? "nothing" : out;
}

std::string base64(std::string_view data) {
    static constexpr char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // A last group of one or two bytes is filled with zero bits, and "=" replaces the digits
        // that carry no data: "Ma" becomes "TWE=".
        const std::size_t left = data.size() - i;
        std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (left > 1) {
            group |= static_cast<std::uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(data[i + 2]);
        }
        out.push_back(kDigits[(group >> 18) & 63]);
        out.push_back(kDigits[(group >> 12) & 63]);
        out.push_back(left > 1 ? kDigits[(group >> 6) & 63] : '=');
        out.push_back(left > 2 ? kDigits[group & 63] : '=');
    }
    return out;
}

std::string authPlainCommand(std::string_view user, std::string_view password) {
    std::string credentials;
    // The NULs are pushed as characters because appending the literal "\0" would add nothing. User
    // "u" and password "p" give four bytes, encoded as "AHUAcA==".
    credentials.push_back('\0');
    credentials += user;
    credentials.push_back('\0');
    credentials += password;
    return "AUTH PLAIN " + base64(credentials) + "\r\n";
}

}  // namespace velkaro::mail
