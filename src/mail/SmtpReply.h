#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velkaro::mail {

// What the reply reader makes of the bytes received so far.
struct SmtpReplyScan {
    enum class Status {
        Incomplete,  // the last line of the reply has not arrived yet
        Complete,    // a whole reply: `code`, `text` and `length` are set
        Malformed,   // the last line does not begin with a three-digit code
    };
    Status status = Status::Incomplete;
    int code = -1;           // the code of the reply's last line
    std::string text;        // the reply's lines joined by CR LF, the final line end dropped
    std::size_t length = 0;  // bytes of `received` the reply takes, final line end included
};

// Scans `received` for one reply. A reply is complete at its last line: the first line
// whose fourth character is not "-" (RFC 5321: "250-..." continues, "250 ..." or "250"
// ends). That line's code decides. Lines end in CR LF; a bare LF is accepted too.
SmtpReplyScan scanSmtpReply(std::string_view received);

}  // namespace velkaro::mail
