#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mail/CMailAddress.h"
#include "mail/CMailBodyPart.h"

namespace velkaro::mail {

// One notification e-mail, turned into the header block and the body data that follow
// DATA. Texts are UTF-8; the message is written in ISO-8859-1 when every character of its
// texts fits, else in UTF-8.
class CMailMessage {
public:
    CMailMessage() = default;

    // Makes the message a multipart/mixed container (once; later calls do nothing).
    void EnableMime();
    [[nodiscard]] bool isMime() const { return mime_; }

    // Appends a recipient; returns its index.
    std::size_t AddTo(CMailAddress address);

    // Sets the text of the first text/plain child (adding one if there is none).
    void SetBodyText(std::string_view text);

    // "iso-8859-1" when every text of the message fits into it, else "utf-8".
    [[nodiscard]] std::string charset() const;

    // The header lines, each ending in CR LF, then an empty line.
    [[nodiscard]] std::string BuildHeader() const;
    // The body data, to be sent in order after the header.
    [[nodiscard]] std::vector<std::string> BuildBody() const;

    [[nodiscard]] const CMailBodyPart& root() const { return root_; }

    CMailAddress sender;
    std::vector<CMailAddress> recipients;
    std::string subject;
    std::string mailer = "CSMTPConnection v2.17";
    // The moment the Date header gives; unset means the moment BuildHeader runs.
    std::optional<std::time_t> date;

private:
    void makeContainer();

    CMailBodyPart root_;
    bool mime_ = false;
};

}  // namespace velkaro::mail
