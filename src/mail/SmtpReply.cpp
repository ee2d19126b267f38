/*
 * Finds where one SMTP reply ends and collects its text and code. Nothing is remembered between
 * calls: each scan starts at the first byte, so `received` must still hold the lines seen earlier.
 */
#include "mail/SmtpReply.h"

namespace velkaro::mail {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

SmtpReplyScan scanSmtpReply(std::string_view received) {
    SmtpReplyScan scan;
    std::size_t start = 0;
    for (;;) {
        const std::size_t newline = received.find('\n', start);
        if (newline == std::string_view::npos) {
            // `text` may already hold the lines that did arrive; `code` and `length` are still
            // unset.
            return scan;  // Incomplete
        }
        std::string_view line = received.substr(start, newline - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (start > 0) {
            scan.text.append("\r\n");
        }
        scan.text.append(line);
        start = newline + 1;
        // A line shorter than four characters, even an empty one, ends the reply.
        if (line.size() >= 4 && line[3] == '-') {
            continue;
        }
        scan.length = start;
        if (line.size() >= 3 && isDigit(line[0]) && isDigit(line[1]) && isDigit(line[2])) {
            scan.status = SmtpReplyScan::Status::Complete;
            scan.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
        } else {
            scan.status = SmtpReplyScan::Status::Malformed;
        }
        return scan;
    }
}

}  // namespace velkaro::mail
