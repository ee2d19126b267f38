#include "mail/CMailMessage.h"

#include <fmt/format.h>

#include <utility>

#include "mail/MailDate.h"
#include "mail/MailEncoding.h"
#include "mail/TextCharset.h"

namespace velkaro::mail {

namespace {

constexpr std::string_view kPreamble = "This is a multi-part message in MIME format";

bool partFitsLatin1(const CMailBodyPart& part) {
    if (!fitsLatin1(validUtf8(part.text))) {
        return false;
    }
    for (const auto& child : part.children) {
        if (!partFitsLatin1(child)) {
            return false;
        }
    }
    return true;
}

// The header form of an address: an encoded or quoted display name when needed, and the
// address itself always outside any encoded word, where a reader looks for it.
std::string headerAddress(const CMailAddress& address, std::string_view charset) {
    std::string mailbox = singleLine(toCharset(validUtf8(address.address), charset));
    if (address.name.empty()) {
        return mailbox;
    }
    const std::string name = toCharset(validUtf8(address.name), charset);
    return displayNameEncode(name, charset) + " <" + mailbox + ">";
}

}  // namespace

void CMailMessage::makeContainer() {
    root_.setText(kPreamble);
    root_.contentType = "multipart/mixed";
}

void CMailMessage::EnableMime() {
    if (mime_) {
        return;
    }
    mime_ = true;
    makeContainer();
}

std::size_t CMailMessage::AddTo(CMailAddress address) {
    recipients.push_back(std::move(address));
    return recipients.size() - 1;
}

void CMailMessage::SetBodyText(std::string_view text) {
    if (!mime_) {
        root_.setText(text);
        return;
    }
    for (auto& child : root_.children) {
        if (child.contentType == "text/plain") {
            child.setText(text);
            return;
        }
    }
    makeContainer();
    CMailBodyPart part;
    part.setText(text);
    root_.children.push_back(std::move(part));
}

std::string CMailMessage::charset() const {
    const auto fits = [](const std::string& text) { return fitsLatin1(validUtf8(text)); };
    bool all = fits(sender.name) && fits(sender.address) && fits(subject) && fits(mailer) &&
               partFitsLatin1(root_);
    for (const auto& r : recipients) {
        all = all && fits(r.name) && fits(r.address);
    }
    return std::string(all ? kLatin1Charset : kUtf8Charset);
}

std::string CMailMessage::BuildHeader() const {
    const std::string chosen = charset();
    const auto text = [&](const std::string& value) {
        return HeaderWordEncode(toCharset(validUtf8(value), chosen), chosen);
    };
    std::string to;
    for (const auto& r : recipients) {
        if (!to.empty()) {
            to.push_back(',');
        }
        to += headerAddress(r, chosen);
    }
    const std::time_t when = date.value_or(std::time(nullptr));

    std::string header;
    header += fmt::format("From: {}\r\n", headerAddress(sender, chosen));
    header += fmt::format("To: {}\r\n", to);
    header += fmt::format("Subject: {}\r\n", text(subject));
    header += fmt::format("Date: {}\r\n", formatMailDate(when));
    header += fmt::format("X-Mailer: {}\r\n", text(mailer));
    header += "MIME-Version: 1.0\r\n";
    if (mime_ && !root_.children.empty()) {
        header +=
            fmt::format("Content-Type: {}; boundary=\"{}\"\r\n", root_.contentType, root_.boundary);
        // A multipart entity may only be labelled 7bit, 8bit or binary (RFC 2045); its
        // parts carry their own quoted-printable label, and every line of it is 7-bit.
        header += "Content-Transfer-Encoding: 7bit\r\n";
    } else {
        // A single text names its charset too, so its characters read as they were typed.
        header += fmt::format("Content-Type: text/plain; charset={}\r\n", chosen);
        header += "Content-Transfer-Encoding: quoted-printable\r\n";
    }
    header += "\r\n";
    return header;
}

std::vector<std::string> CMailMessage::BuildBody() const {
    std::vector<std::string> body;
    root_.appendBody(body, nullptr, charset());
    return body;
}

}  // namespace velkaro::mail
