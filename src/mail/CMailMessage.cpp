#include "mail/CMailMessage.h"

#include <fmt/format.h>

#include <utility>

#include "mail/AsciiMailbox.h"
#include "mail/MailDate.h"
#include "mail/MailEncoding.h"
#include "mail/TextCharset.h"

namespace velkaro::mail {

namespace {

constexpr std::string_view kPreamble = "This is a multi-part message in MIME format";
constexpr std::size_t kFoldAt = 78;  // the line length a header keeps to where it can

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

// The header form of an address: an encoded or quoted display name when needed (encoded
// words whatever it holds with `asWords`, so that a long name can be folded), and the
// address itself, in its ASCII form where it has one, always outside any encoded word,
// where a reader looks for it.
std::string headerAddress(const CMailAddress& address, std::string_view charset, bool asWords) {
    std::string unused;
    const std::string mailbox = asciiMailbox(address.address, unused)
                                    .value_or(toCharset(validUtf8(address.address), charset));
    std::string line = singleLine(mailbox);
    if (address.name.empty()) {
        return line;
    }
    const std::string name = singleLine(toCharset(validUtf8(address.name), charset));
    return (asWords ? encodedWords(name, charset, WordContext::Phrase)
                    : displayNameEncode(name, charset)) +
           " <" + line + ">";
}

// An address field, folded. A list that does not fit on one line gets a blank after each
// comma, where it can fold; display names too long for any line become encoded words.
std::string addressField(std::string_view name, const std::vector<CMailAddress>& addresses,
                         std::string_view charset) {
    std::string value;
    for (const bool asWords : {false, true}) {
        std::vector<std::string> parts;
        std::size_t length = name.size() + 2;
        for (const auto& address : addresses) {
            parts.push_back(headerAddress(address, charset, asWords));
            length += parts.back().size() + 1;
        }
        const std::string_view separator = length > kFoldAt ? ", " : ",";
        value.clear();
        for (const auto& part : parts) {
            value.append(value.empty() ? "" : separator).append(part);
        }
        if (auto field = foldHeaderField(name, value)) {
            return *field;
        }
    }
    // An address itself longer than any line: no server takes it, but it is sent whole.
    return fmt::format("{}: {}\r\n", name, value);
}

// An unstructured field (Subject, X-Mailer), folded; a value with no blank to fold at in
// time becomes encoded words, which fold between them.
std::string textField(std::string_view name, const std::string& value, std::string_view charset) {
    const std::string text = toCharset(validUtf8(value), charset);
    if (auto field = foldHeaderField(name, HeaderWordEncode(text, charset))) {
        return *field;
    }
    const std::string words = encodedWords(singleLine(text), charset, WordContext::Text);
    return foldHeaderField(name, words).value_or(fmt::format("{}: {}\r\n", name, words));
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
    const std::time_t when = date.value_or(std::time(nullptr));

    std::string header;
    header += addressField("From", {sender}, chosen);
    header += addressField("To", recipients, chosen);
    header += textField("Subject", subject, chosen);
    header += fmt::format("Date: {}\r\n", formatMailDate(when));
    header += textField("X-Mailer", mailer, chosen);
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
