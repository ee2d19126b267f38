/*
 * Writes a tree of MIME parts depth first into a list of text pieces, which make up the body when
 * joined in order.
 */
#include "mail/CMailBodyPart.h"

#include <fmt/format.h>

#include "mail/MailEncoding.h"
#include "mail/TextCharset.h"
#include "platform/uuid/Uuid.h"

namespace velkaro::mail {

CMailBodyPart::CMailBodyPart() : boundary(uuid::generate()) {}

void CMailBodyPart::setText(std::string_view newText) {
    // Setting the text also resets the type, so a multipart container has to set its contentType
    // after this call.
    text = PrepareText(newText);
    contentType = "text/plain";
}

void CMailBodyPart::appendBody(std::vector<std::string>& out, const std::string* parentBoundary,
                               std::string_view charset) const {
    if (parentBoundary != nullptr) {
        out.push_back(
            fmt::format("\r\n--{}\r\nContent-Type: {}; charset={}\r\nContent-Transfer-Encoding: "
                        "quoted-printable\r\n\r\n",
                        *parentBoundary, contentType, charset));
    }
    out.push_back(QuotedPrintableEncode(toCharset(validUtf8(text), charset)));
    // Children are delimited by this part's own boundary, not by parentBoundary, so nested
    // containers stay apart.
    for (const auto& child : children) {
        child.appendBody(out, &boundary, charset);
    }
    if (!children.empty()) {
        out.push_back(fmt::format("\r\n--{}--", boundary));
    }
}

}  // namespace velkaro::mail
