/*
 * Turns settings text in REGEDIT4 form into a tree of keys and values, and back. Reading splits
 * the text into logical lines and hands each to the section or value reader, carrying the current
 * key from line to line; a line that fails is recorded and reading goes on. Writing walks the tree
 * in map order and formats each value by its kind. The two directions mirror each other: an
 * escape, a prefix or a byte order changed in one must change in the other, or existing files stop
 * reading back.
 */
#include "platform/registry/SettingsText.h"

#include <fmt/format.h>

#include <optional>

namespace velkaro {

namespace {

// Either header is accepted on reading, by exact comparison including case, but only this one is
// written.
constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHeader5 = "Windows Registry Editor Version 5.00";

// A carriage return is dropped only at the end, which lets files with CRLF line ends read like
// those with LF. The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Gives -1 for a character that is no hex digit, so callers test the sign before they calculate
// with the result.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the valid UTF-8 sequence starting at s[i], or 0 when the byte there does not
// start one (overlong forms, surrogates and values above U+10FFFF are not valid).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i);
    std::size_t len = 0;
    // The limits of the second byte depend on the first: after E0 it must be at least A0 and after
    // F0 at least 90 (less would be overlong), after ED at most 9F (more would be a surrogate),
    // after F4 at most 8F (more would pass U+10FFFF). Later bytes span the full 80 to BF. ED A0 80
    // therefore gives 0.
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; the check also keeps the loop below
    // inside the view.
    if (i + len > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < len; ++k) {
        unsigned char b = byte(i + k);
        unsigned char min = k == 1 ? lo : 0x80;
        unsigned char max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) {
            return 0;
        }
    }
    return len;
}

// Reads a quoted string starting at s[0] == '"'. On success returns the text and leaves
// `s` after the closing quote.
std::optional<std::string> readQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"') {
        return std::nullopt;
    }
    std::string out;
    std::size_t i = 1;
    while (i < s.size()) {
        char c = s[i];
        if (c == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (c != '\\') {
            // Copy the run up to the next quote or escape at once: values can be long.
            std::size_t end = s.find_first_of("\"\\", i);
            // With no quote or backslash ahead, the string can never be closed.
            if (end == std::string_view::npos) {
                return std::nullopt;
            }
            out.append(s.substr(i, end - i));
            i = end;
            continue;
        }
        if (i + 1 >= s.size()) {
            return std::nullopt;
        }
        char e = s[i + 1];
        i += 2;
        switch (e) {
            case '\\':
                out.push_back('\\');
                break;
            case '"':
                out.push_back('"');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'x': {
                // `i` already stands on the first digit. Exactly two digits are taken, so the text
                // after them is never drawn into the escape: \x41B reads as A (4 * 16 + 1 = 65)
                // followed by B.
                if (i + 2 > s.size() || hexDigit(s[i]) < 0 || hexDigit(s[i + 1]) < 0) {
                    return std::nullopt;
                }
                out.push_back(static_cast<char>(hexDigit(s[i]) * 16 + hexDigit(s[i + 1])));
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return std::nullopt;
}

// Empty input is a valid empty list, so a binary value without bytes survives a round trip. An
// item has one or two digits: "a" gives 10, while "01,,02" fails at its empty item.
std::optional<std::vector<std::uint8_t>> readByteList(std::string_view s) {
    std::vector<std::uint8_t> bytes;
    s = trim(s);
    if (s.empty()) {
        return bytes;
    }
    while (true) {
        std::size_t comma = s.find(',');
        std::string_view item = trim(s.substr(0, comma));
        if (item.empty() || item.size() > 2) {
            return std::nullopt;
        }
        int value = 0;
        for (char c : item) {
            int d = hexDigit(c);
            if (d < 0) {
                return std::nullopt;
            }
            value = value * 16 + d;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
        if (comma == std::string_view::npos) {
            return bytes;
        }
        s.remove_prefix(comma + 1);
        if (trim(s).empty()) {
            return bytes;  // a trailing comma, as a continued line may leave
        }
    }
}

// The prefix, matched without regard to case, chooses the kind. Forms without a branch here, such
// as "hex(2):", reach the end and are rejected, so that their line is reported instead of being
// read as something else.
std::optional<RegistryValue> readValueData(std::string_view data) {
    RegistryValue value;
    if (!data.empty() && data.front() == '"') {
        auto text = readQuoted(data);
        // Anything but blanks after the closing quote makes the whole value unreadable.
        if (!text || !trim(data).empty()) {
            return std::nullopt;
        }
        value.kind = RegistryValue::Kind::String;
        value.text = std::move(*text);
        return value;
    }
    if (startsWithNoCase(data, "dword:")) {
        std::string_view digits = trim(data.substr(6));
        // Eight digits fill 32 bits exactly, so the sum below cannot overflow. Fewer are accepted:
        // "dword:a" is 10.
        if (digits.empty() || digits.size() > 8) {
            return std::nullopt;
        }
        std::uint32_t v = 0;
        for (char c : digits) {
            int d = hexDigit(c);
            if (d < 0) {
                return std::nullopt;
            }
            v = v * 16 + static_cast<std::uint32_t>(d);
        }
        value.kind = RegistryValue::Kind::Dword;
        value.dword = v;
        return value;
    }
    if (startsWithNoCase(data, "hex(b):")) {
        auto bytes = readByteList(data.substr(7));
        if (!bytes || bytes->size() != 8) {
            return std::nullopt;
        }
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            // The first byte is the lowest, whatever the byte order of the machine:
            // 00,10,00,00,00,00,00,00 gives 0x10 << 8, which is 4096. The cast must come before
            // the shift, since an int is too narrow for shifts of up to 56 bits.
            v |= static_cast<std::uint64_t>((*bytes)[k]) << (8 * k);
        }
        value.kind = RegistryValue::Kind::Qword;
        value.qword = v;
        return value;
    }
    if (startsWithNoCase(data, "hex:")) {
        auto bytes = readByteList(data.substr(4));
        if (!bytes) {
            return std::nullopt;
        }
        value.kind = RegistryValue::Kind::Binary;
        value.bytes = std::move(*bytes);
        return value;
    }
    return std::nullopt;
}

struct ValueLine {
    std::string name;
    RegistryValue value;
};

// An unnamed value is returned with an empty name, so a line that starts with @ and one that
// starts with "" mean the same value.
std::optional<ValueLine> readValueLine(std::string_view line) {
    ValueLine out;
    if (!line.empty() && line.front() == '@') {
        line.remove_prefix(1);  // the key's unnamed value
    } else {
        // Moves `line` past the closing quote, so an equals sign inside the name is not taken for
        // the separator.
        auto name = readQuoted(line);
        if (!name) {
            return std::nullopt;
        }
        out.name = std::move(*name);
    }
    line = trim(line);
    if (line.empty() || line.front() != '=') {
        return std::nullopt;
    }
    auto value = readValueData(trim(line.substr(1)));
    if (!value) {
        return std::nullopt;
    }
    out.value = std::move(*value);
    return out;
}

// Expects a trimmed line that starts with an opening bracket, which the caller has checked. For
// [HKEY_CURRENT_USER\Software] the root name is the part before the first backslash and the path
// is "\Software", still with its leading backslash when it is checked and normalized. Without a
// backslash the path is empty and the root itself is meant.
std::optional<KeyName> readSection(std::string_view line) {
    if (line.size() < 2 || line.back() != ']') {
        return std::nullopt;
    }
    std::string_view inner = line.substr(1, line.size() - 2);
    std::size_t sep = inner.find('\\');
    auto root = rootFromName(inner.substr(0, sep));
    if (!root) {
        return std::nullopt;
    }
    std::string_view path = sep == std::string_view::npos ? std::string_view() : inner.substr(sep);
    if (!isValidKeyPath(path)) {
        return std::nullopt;
    }
    return KeyName{*root, normalizeKeyPath(path)};
}

// Splits the text into lines, joining hex data continued with a trailing backslash.
struct Line {
    std::size_t number;
    std::string text;
};

// A logical line keeps the number of its first physical line, so a bad continued value is reported
// where it starts. A line end at the very end of the text adds no empty line.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t number = 0;
    bool continuing = false;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        ++number;
        std::string_view t = trim(raw);
        if (continuing) {
            lines.back().text.append(t);
        } else {
            lines.push_back(Line{number, std::string(t)});
        }
        std::string& cur = lines.back().text;
        // Looks at the joined text, not just the newest piece, so data may run over many lines. A
        // line holding =" is taken for a string, whose final backslash must not swallow the line
        // below.
        bool isHexData =
            cur.find("=hex") != std::string::npos && cur.find("=\"") == std::string::npos;
        continuing = isHexData && !cur.empty() && cur.back() == '\\';
        if (continuing) {
            cur.pop_back();
        }
    }
    return lines;
}

bool isPlain(unsigned char c) {
    return c >= 0x20 && c < 0x7f && c != '\\' && c != '"';
}

// Copies plain runs and valid UTF-8 sequences unchanged and escapes the rest in the forms
// readQuoted understands.
void appendEscaped(std::string& out, std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        if (isPlain(c)) {
            std::size_t end = i + 1;
            while (end < text.size() && isPlain(static_cast<unsigned char>(text[end]))) {
                ++end;
            }
            out.append(text.substr(i, end - i));
            i = end;
            continue;
        }
        if (c >= 0x80) {
            std::size_t len = utf8SequenceLength(text, i);
            if (len > 0) {
                out.append(text.substr(i, len));
                i += len;
                continue;
            }
            // Only this one byte is escaped; the scan resumes at the next, which may begin a valid
            // character. C3 followed by the letter A becomes \xc3A, which reads back correctly
            // because the escape has a fixed length.
            out += fmt::format("\\x{:02x}", c);
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else {
            out.push_back(static_cast<char>(c));
        }
        ++i;
    }
}

std::string byteList(const std::uint8_t* data, std::size_t size) {
    std::string out;
    out.reserve(size * 3);
    for (std::size_t k = 0; k < size; ++k) {
        if (k > 0) {
            out.push_back(',');
        }
        out += fmt::format("{:02x}", data[k]);
    }
    return out;
}

}  // namespace

std::string quoteSettingsString(std::string_view text) {
    std::string out = "\"";
    appendEscaped(out, text);
    out.push_back('"');
    return out;
}

// Every form produced here must be one that readValueData accepts. Dwords are padded to eight
// digits, so 10 becomes dword:0000000a.
std::string formatValueData(const RegistryValue& value) {
    switch (value.kind) {
        case RegistryValue::Kind::Dword:
            return fmt::format("dword:{:08x}", value.dword);
        case RegistryValue::Kind::String:
            return quoteSettingsString(value.text);
        case RegistryValue::Kind::Qword: {
            std::uint8_t bytes[8];
            for (std::size_t k = 0; k < 8; ++k) {
                // Lowest byte first, the reverse of the assembly in readValueData: 4096 becomes
                // 00,10 and six times 00.
                bytes[k] = static_cast<std::uint8_t>(value.qword >> (8 * k));
            }
            return "hex(b):" + byteList(bytes, 8);
        }
        case RegistryValue::Kind::Binary:
            return "hex:" + byteList(value.bytes.data(), value.bytes.size());
    }
    return {};
}

// Text that is empty or holds only blank lines and comments gives no keys and no bad lines, not
// even for the header.
ParsedSettings parseSettingsText(std::string_view text) {
    ParsedSettings result;
    std::optional<KeyName> current;
    RegistryValues* currentValues = nullptr;  // map nodes stay put: one look-up a section
    bool sawContent = false;
    for (const Line& line : splitLines(text)) {
        std::string_view t = line.text;
        if (t.empty() || t.front() == ';') {
            continue;
        }
        auto bad = [&](std::string reason) {
            result.badLines.push_back(BadLine{line.number, line.text, std::move(reason)});
        };
        if (!sawContent) {
            sawContent = true;
            if (t == kHeader || t == kHeader5) {
                continue;
            }
            // There is no `continue` here: the line is listed for the lack of a header and then
            // still read as a key or value, so a file without one loses nothing. The same line may
            // be listed a second time if it is also unreadable.
            bad("no REGEDIT4 header");
        }
        if (t == kHeader || t == kHeader5) {
            continue;
        }
        if (t.front() == '[') {
            // An unreadable section clears `current`, so the values below it are reported instead
            // of landing in the previous key. `currentValues` is not reset and may be used only
            // while `current` is set.
            current = readSection(t);
            if (current) {
                createKey(result.keys, *current);
                currentValues = &result.keys[*current];
            } else {
                bad("not a key this store can hold");
            }
            continue;
        }
        if (t.front() == '"' || t.front() == '@') {
            if (!current) {
                bad("value outside a readable key");
                continue;
            }
            auto value = readValueLine(t);
            if (!value) {
                bad("not a value");
                continue;
            }
            // When a name occurs twice under a key, the later line wins.
            currentValues->insert_or_assign(std::move(value->name), std::move(value->value));
            continue;
        }
        bad("not a key or a value");
    }
    return result;
}

std::string formatSettingsText(const RegistryKeys& keys) {
    std::string out(kHeader);
    out += "\n";
    for (const auto& [key, values] : keys) {
        // A key without values that has subkeys is implied by them.
        if (values.empty()) {
            // For the path Software the search starts at "Software\", the beginning shared by its
            // subkeys. For a bare root it starts at the empty path and so finds the root itself,
            // which the loop then steps over.
            auto child =
                keys.lower_bound(KeyName{key.root, key.path.empty() ? "" : key.path + "\\"});
            while (child != keys.end() && child->first.root == key.root &&
                   child->first.path.empty()) {
                ++child;
            }
            // One subkey is enough to leave the header out. An empty key without subkeys fails
            // this test and is written, as nothing else in the file would show that it exists.
            if (child != keys.end() && child->first.root == key.root &&
                isSameOrBelow(child->first, key) && !equalNoCase(child->first.path, key.path)) {
                continue;
            }
        }
        out += "\n[";
        out += rootName(key.root);
        if (!key.path.empty()) {
            out += "\\";
            out += key.path;
        }
        out += "]\n";
        for (const auto& [name, value] : values) {
            // The unnamed value has to be written in the form that readValueLine turns back into
            // an empty name.
            if (name.empty()) {
                out += "@";
            } else {
                out += quoteSettingsString(name);
            }
            out += "=";
            out += formatValueData(value);
            out += "\n";
        }
    }
    return out;
}

}  // namespace velkaro
