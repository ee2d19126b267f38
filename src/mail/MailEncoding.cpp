/*
 * Turns text into forms that survive mail transport: bodies into quoted-printable lines, header
 * values into encoded words or quoted strings, whole header fields into folded lines. A body goes
 * through PrepareText and then QuotedPrintableEncode, and the two share the doubling of leading
 * dots: the first does it for the text's own lines, the second for lines that its soft breaks
 * create. Header values are first brought onto one line, and then a form is chosen by the bytes
 * they hold. foldHeaderField takes a finished value and sets its line ends anew. No state is kept
 * between calls.
 */
#include "mail/MailEncoding.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "mail/TextCharset.h"

namespace velkaro::mail {

namespace {

constexpr std::size_t kMaxLine = 76;   // characters of an encoded line, CR LF not counted
constexpr std::size_t kMaxPiece = 75;  // a piece followed by a soft line break "="
constexpr std::size_t kMaxWord = 75;   // an encoded word, "=?" and "?=" included
constexpr char kHex[] = "0123456789ABCDEF";

// Two capital hex digits, so 0xE9 becomes "=E9". Quoted-printable bodies and "Q" encoded words
// share this form.
void appendEscape(std::string& out, unsigned char byte) {
    out.push_back('=');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

bool isCrLfAt(std::string_view text, std::size_t pos) {
    return pos + 1 < text.size() && text[pos] == '\r' && text[pos + 1] == '\n';
}

// First pass: every byte in its quoted-printable form; CR LF pairs stay as line ends.
std::string escapeBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (isCrLfAt(text, i)) {
            out.append("\r\n");
            // Steps over the LF, which would otherwise be escaped as a stray one.
            ++i;
        } else if (byte == ' ' || byte == '\t') {
            // Only the last blank of a run needs the escape: in "a", two blanks and CR LF the
            // first stays as it is, because "=20" now stands after it.
            const bool endsLine = i + 1 == text.size() || isCrLfAt(text, i + 1);
            if (endsLine) {
                appendEscape(out, byte);
            } else {
                out.push_back(static_cast<char>(byte));
            }
        } else if (byte >= 33 && byte <= 126 && byte != '=') {
            out.push_back(static_cast<char>(byte));
        } else {
            appendEscape(out, byte);
        }
    }
    return out;
}

// How many characters of `line` from `pos` go into the next piece before a soft break:
// up to the last blank, tab or whole escape among the first 75, else 75 (fewer where an
// escape would be split).
std::size_t pieceLength(std::string_view line, std::size_t pos) {
    // The caller must have more than 76 characters left from `pos`; the loop reads up to 75 of
    // them without checking the end of `line`.
    const std::size_t end = pos + kMaxPiece;
    std::size_t i = pos;
    std::size_t lastBreak = 0;
    while (i < end) {
        if (line[i] == '=') {
            // An escape has to end within the 75: one at offset 72 still fits, one at 73 would end
            // at 76 and goes whole into the next piece.
            if (i + 3 > end) {
                break;
            }
            i += 3;
            lastBreak = i - pos;
        } else {
            const bool blank = line[i] == ' ' || line[i] == '\t';
            ++i;
            if (blank) {
                lastBreak = i - pos;
            }
        }
    }
    // A break after a blank is harmless, since the "=" of the soft break follows it. Without any
    // break point the piece is still 73 to 75 characters long, so the caller's loop always moves
    // on.
    return lastBreak > 0 ? lastBreak : i - pos;
}

void appendLine(std::string& out, std::string_view line) {
    if (line.size() <= kMaxLine) {
        out.append(line);
        return;
    }
    std::size_t pos = 0;
    bool firstPiece = true;
    for (;;) {
        // The first piece starts a line of the text itself, whose dot PrepareText doubles; doing
        // it here too would leave one dot too many after transport.
        if (!firstPiece && line[pos] == '.') {
            out.push_back('.');
        }
        // The last piece may use all 76 characters because no "=" has to follow it.
        if (line.size() - pos <= kMaxLine) {
            out.append(line.substr(pos));
            return;
        }
        const std::size_t length = pieceLength(line, pos);
        out.append(line.substr(pos, length));
        out.append("=\r\n");
        pos += length;
        firstPiece = false;
    }
}

// Whether `byte` may stand for itself inside an encoded word.
bool staysLiteral(unsigned char byte, WordContext context) {
    // "=" starts an escape, "?" delimits the parts of the word and "_" stands for a blank, so none
    // of them can appear as itself.
    if (byte <= 32 || byte >= 127 || byte == '=' || byte == '?' || byte == '_') {
        return false;
    }
    if (context == WordContext::Text) {
        return true;
    }
    const bool alnum = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
                       (byte >= 'a' && byte <= 'z');
    return alnum || byte == '!' || byte == '*' || byte == '+' || byte == '-' || byte == '/';
}

// Bytes of the character that starts at `pos`: a whole UTF-8 sequence when the charset is
// UTF-8 (so that no encoded word ends inside a character), one byte otherwise.
std::size_t characterLength(std::string_view value, std::size_t pos, bool utf8) {
    std::size_t length = 1;
    // A lead byte takes its continuation bytes with it, so E2 82 AC counts as 3. A stray
    // continuation byte counts as 1; the length is never 0, which keeps the loop in encodedWords
    // moving.
    if (utf8 && static_cast<unsigned char>(value[pos]) >= 0xC0) {
        while (pos + length < value.size() &&
               (static_cast<unsigned char>(value[pos + length]) & 0xC0) == 0x80 && length < 4) {
            ++length;
        }
    }
    return length;
}

}  // namespace

std::string encodedWords(std::string_view value, std::string_view charset, WordContext context) {
    const std::string prefix = "=?" + std::string(charset) + "?q?";
    // The 2 is the closing "?=". A charset name of 5 letters makes a prefix of 10 and leaves room
    // for 63. When the prefix leaves nothing, 12 still holds a four-byte character written as
    // escapes.
    const std::size_t room = kMaxWord > prefix.size() + 2 ? kMaxWord - prefix.size() - 2 : 12;
    // Compared letter by letter, so another spelling of the same charset is treated as one byte
    // per character.
    const bool utf8 = charset == kUtf8Charset;

    std::string out = prefix;
    std::string payload;
    std::size_t pos = 0;
    while (pos < value.size()) {
        const std::size_t length = characterLength(value, pos, utf8);
        std::string encoded;
        for (std::size_t i = pos; i < pos + length; ++i) {
            const auto byte = static_cast<unsigned char>(value[i]);
            if (byte == ' ') {
                encoded.push_back('_');
            } else if (staysLiteral(byte, context)) {
                encoded.push_back(static_cast<char>(byte));
            } else {
                appendEscape(encoded, byte);
            }
        }
        // The word is closed before the character that no longer fits, so a character is never
        // divided. Readers drop the white space between adjacent encoded words, so this fold adds
        // no blank to the decoded value. The test for an empty payload prevents a word without
        // content.
        if (!payload.empty() && payload.size() + encoded.size() > room) {
            out.append(payload).append("?=\r\n ").append(prefix);
            payload.clear();
        }
        payload.append(encoded);
        pos += length;
    }
    out.append(payload).append("?=");
    return out;
}

namespace {

bool hasHighByte(std::string_view value) {
    for (const char c : value) {
        if (static_cast<unsigned char>(c) > 127) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string PrepareText(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 16);
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // CR LF is taken as one line end here; otherwise its LF would count as a second, empty
            // line.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out.append("\r\n");
            lineStart = true;
            continue;
        }
        // SMTP ends the message at a line holding a single dot, and the receiver removes one
        // leading dot from other lines. "a", LF, ".b" therefore becomes "a", CR LF, "..b".
        if (lineStart && c == '.') {
            out.push_back('.');
        }
        out.push_back(c);
        lineStart = false;
    }
    return out;
}

std::string QuotedPrintableEncode(std::string_view text) {
    // Escaping comes before cutting because it changes the line lengths. Afterwards each CR LF
    // found is a real line end, as a lone CR or LF has become "=0D" or "=0A".
    const std::string escaped = escapeBytes(text);
    const std::string_view all(escaped);
    std::string out;
    out.reserve(escaped.size() + escaped.size() / 32);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = all.find("\r\n", start);
        if (end == std::string_view::npos) {
            // What follows the last CR LF, possibly nothing, gets no line end of its own.
            appendLine(out, all.substr(start));
            return out;
        }
        appendLine(out, all.substr(start, end - start));
        out.append("\r\n");
        start = end + 2;
    }
}

std::string singleLine(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
                ++i;
            }
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string HeaderWordEncode(std::string_view value, std::string_view charset) {
    std::string line = singleLine(value);
    if (!hasHighByte(line)) {
        return line;
    }
    return encodedWords(line, charset, WordContext::Text);
}

std::string displayNameEncode(std::string_view name, std::string_view charset) {
    std::string line = singleLine(name);
    // Tested before quoting, since an encoded word inside a quoted string is not decoded by
    // readers.
    if (hasHighByte(line) || line.find("=?") != std::string::npos) {
        return encodedWords(line, charset, WordContext::Phrase);
    }
    if (line.find_first_of("()<>[]:;@\\,\"") == std::string::npos) {
        return line;
    }
    // Quotes and backslashes inside are escaped, so a"b becomes "a\"b".
    std::string quoted = "\"";
    for (const char c : line) {
        if (c == '"' || c == '\\') {
            quoted.push_back('\\');
        }
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Where a line may end: before a blank that follows a word of the value and is itself
// followed by a word, so that no line ends in blanks or holds nothing but blanks.
std::vector<std::size_t> foldPoints(std::string_view line, std::size_t valueStart) {
    std::vector<std::size_t> points;
    // Starts at the value's second character, so the blank after the colon is never a fold point
    // and the first line holds more than the field name.
    std::size_t p = valueStart + 1;
    while (p < line.size()) {
        if (!isBlank(line[p]) || isBlank(line[p - 1])) {
            ++p;
            continue;
        }
        std::size_t word = p;
        while (word < line.size() && isBlank(line[word])) {
            ++word;
        }
        // A run of blanks that reaches the end of the line gives no point; folding there would
        // leave a line of blanks only.
        if (word < line.size()) {
            points.push_back(p);
        }
        p = word;
    }
    return points;
}

}  // namespace

std::optional<std::string> foldHeaderField(std::string_view name, std::string_view value) {
    constexpr std::size_t kFoldAt = 78;
    constexpr std::size_t kLineLimit = 998;
    std::string line = std::string(name) + ": ";
    const std::size_t valueStart = line.size();
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
            ++i;  // an earlier fold: the blank after it stays
        } else {
            line.push_back(value[i]);
        }
    }
    const std::vector<std::size_t> points = foldPoints(line, valueStart);
    std::string out;
    std::size_t start = 0;
    auto next = points.begin();
    // With points at 40, 70, 90 and 130 in a line of 160, the cuts fall at 70 and 130, giving
    // lines of 70, 60 and 30. When the points run out, the rest may stay longer than 78.
    while (line.size() - start > kFoldAt && next != points.end()) {
        // The last fold point that keeps this line within 78, else the first one after.
        auto chosen = next;
        while (std::next(chosen) != points.end() && *std::next(chosen) - start <= kFoldAt) {
            ++chosen;
        }
        // 997 characters is the longest line let through. Failing here discards the lines already
        // folded, so the caller gets a whole field or nothing.
        if (*chosen - start >= kLineLimit) {
            return std::nullopt;
        }
        out.append(line, start, *chosen - start).append("\r\n");
        // The next line starts with the blank itself, which marks it as a continuation; removing
        // the CR LF restores the value exactly.
        start = *chosen;
        next = std::next(chosen);
    }
    if (line.size() - start >= kLineLimit) {
        return std::nullopt;
    }
    out.append(line, start).append("\r\n");
    return out;
}

}  // namespace velkaro::mail
