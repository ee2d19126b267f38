// The SMTP reply scanner on arbitrary server output: it must never read out of bounds,
// must report a consistent result, and must reach the same result whether the bytes
// arrive at once or one by one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "mail/SmtpReply.h"

using velkaro::mail::scanSmtpReply;
using velkaro::mail::SmtpReplyScan;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const SmtpReplyScan whole = scanSmtpReply(input);

    if (whole.status != SmtpReplyScan::Status::Incomplete) {
        if (whole.length == 0 || whole.length > size || input[whole.length - 1] != '\n') {
            std::abort();
        }
        // The reply is fixed by its own bytes: what follows it changes nothing.
        const SmtpReplyScan alone = scanSmtpReply(input.substr(0, whole.length));
        if (alone.status != whole.status || alone.code != whole.code ||
            alone.length != whole.length || alone.text != whole.text) {
            std::abort();
        }
    }
    if (whole.status == SmtpReplyScan::Status::Complete && (whole.code < 0 || whole.code > 999)) {
        std::abort();
    }

    // Arriving byte by byte, the reply is complete exactly when its last byte arrives.
    std::string received;
    for (std::size_t i = 0; i < size; ++i) {
        received.push_back(input[i]);
        const SmtpReplyScan partial = scanSmtpReply(received);
        const bool done = partial.status != SmtpReplyScan::Status::Incomplete;
        if (done != (whole.status != SmtpReplyScan::Status::Incomplete && i + 1 >= whole.length)) {
            std::abort();
        }
        if (done) {
            if (partial.code != whole.code || partial.length != whole.length) {
                std::abort();
            }
            break;
        }
    }
    return 0;
}
