/*
 * Checks the text form of the settings file in both directions, without touching the disk.
 * RegistryKeys are built with createKey and insert_or_assign, turned into text by
 * formatSettingsText and read back by parseSettingsText, and the result must equal the start.
 * Other tests compare the exact output or feed in handwritten and damaged text. Unreadable lines
 * end up in badLines with their number and text, while the readable rest still lands in keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/registry/SettingsText.h"

namespace velkaro {
namespace {

const KeyName kKey{RegistryRoot::CurrentUser, "Software\\Quorvane\\Velkaro\\Settings\\Email"};

RegistryValue text(std::string s) {
    RegistryValue v;
    v.kind = RegistryValue::Kind::String;
    v.text = std::move(s);
    return v;
}

// Walks from one lead byte to the next and checks the form of each sequence: how many bytes the
// lead announces and whether that many continuation bytes follow.
bool isValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        // The top bits of the lead byte give the length: 0xc3 >> 5 is 6, so two bytes; 0xe2 >> 4
        // is 14, so three; 0xf0 >> 3 is 30, so four. 0xff >> 3 is 31 and matches nothing, which
        // gives 0.
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
        // The second test catches a sequence cut off by the end of the text and keeps the loop
        // below within the string.
        if (len == 0 || i + len > s.size()) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            // Continuation bytes have the form 10xxxxxx: 0x82 >> 6 is 2.
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) {
                return false;
            }
        }
        i += len;
    }
    return true;
}

// Any byte string, as a value's text and as its name, survives the file unchanged, and
// the file stays one line per value and valid UTF-8.
TEST(SettingsText, AnyByteStringRoundTrips) {
    // The cases aim at what could break a line-based, quoted format: quotes, backslashes at the
    // end, line breaks, and text that looks like a section or a continued hex line. The NUL case
    // passes its length of 10, since the literal alone would stop after "nul".
    const std::vector<std::string> cases = {
        "",
        "plain",
        "back\\slash\\",
        "a \"quoted\" word",
        "two\nlines\r\nand\ttab",
        std::string("nul\0inside", 10),
        "\x01\x1f\x7f",
        "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",  // valid UTF-8 stays readable
        "\xff\xfe bytes",                             // not UTF-8 at all
        "\xc0\xaf overlong",
        "\xed\xa0\x80 surrogate",
        "cut \xe2\x82",
        "=hex:01,\\",
        "[HKEY_CURRENT_USER\\x]",
    };
    for (const std::string& s : cases) {
        RegistryKeys keys;
        createKey(keys, kKey);
        keys[kKey].insert_or_assign("Body", text(s));
        // The same bytes serve as a value name as well, because names need the same escaping as
        // texts.
        keys[kKey].insert_or_assign(s.empty() ? std::string("x") : s, text("name test"));
        std::string file = formatSettingsText(keys);
        ParsedSettings parsed = parseSettingsText(file);
        EXPECT_TRUE(parsed.badLines.empty()) << file;
        EXPECT_EQ(parsed.keys, keys) << file;
        EXPECT_TRUE(isValidUtf8(file)) << file;
        // Five line ends: the header, the blank line, the section and two values. A raw line break
        // let through from a case such as "two\nlines" would add to them.
        EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 5) << file;
    }
}

TEST(SettingsText, EveryKindRoundTripsAndLooksLikeAnExport) {
    RegistryKeys keys;
    createKey(keys, kKey);
    RegistryValue dword;
    dword.kind = RegistryValue::Kind::Dword;
    dword.dword = 10;
    RegistryValue big = dword;
    big.dword = 0xffffffff;
    RegistryValue qword;
    qword.kind = RegistryValue::Kind::Qword;
    // Each byte differs, so the byte order shows in the output: the lowest comes first, giving
    // 08,07 and so on down to 01.
    qword.qword = 0x0102030405060708ULL;
    RegistryValue raw;
    raw.kind = RegistryValue::Kind::Binary;
    raw.bytes = {0x00, 0xab, 0xff};
    RegistryValue empty;
    empty.kind = RegistryValue::Kind::Binary;
    auto& values = keys[kKey];
    values.insert_or_assign("Ten", dword);
    values.insert_or_assign("Max", big);
    values.insert_or_assign("Q", qword);
    values.insert_or_assign("Raw", raw);
    values.insert_or_assign("Empty", empty);
    values.insert_or_assign("", text("unnamed"));

    std::string file = formatSettingsText(keys);
    // Values come out sorted by name and not in the order of insertion, with the unnamed one first
    // as @. Numbers have eight hex digits, so 10 becomes 0000000a, and a binary value without
    // bytes is just "hex:".
    EXPECT_EQ(file,
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER\\Software\\Quorvane\\Velkaro\\Settings\\Email]\n"
              "@=\"unnamed\"\n"
              "\"Empty\"=hex:\n"
              "\"Max\"=dword:ffffffff\n"
              "\"Q\"=hex(b):08,07,06,05,04,03,02,01\n"
              "\"Raw\"=hex:00,ab,ff\n"
              "\"Ten\"=dword:0000000a\n");
    ParsedSettings parsed = parseSettingsText(file);
    EXPECT_TRUE(parsed.badLines.empty());
    EXPECT_EQ(parsed.keys, keys);
}

TEST(SettingsText, ReadsHandWrittenFiles) {
    const std::string file =
        "Windows Registry Editor Version 5.00\r\n"
        "; written by hand\r\n"
        "\r\n"
        "[hkey_current_user\\Software\\Quorvane\\Velkaro\\\\Settings\\Audio\\]\r\n"
        "  \"Ip\" = dword:00000003  \r\n"
        "\"IP\"=dword:2\r\n"
        "\"Long\"=hex:01,02,\\\r\n"
        "  03,04\r\n"
        "[HKLM\\SOFTWARE\\Vendor]\n"
        "\"Name\"=\"x\"";  // no final line break
    ParsedSettings parsed = parseSettingsText(file);
    EXPECT_TRUE(parsed.badLines.empty());
    // The file spells this key with a small root name, a doubled backslash and one at the end, and
    // the lookup uses yet another case. All of them must lead to the same key.
    KeyName audio{RegistryRoot::CurrentUser, "SOFTWARE\\quorvane\\velkaro\\settings\\audio"};
    ASSERT_TRUE(parsed.keys.contains(audio));
    const RegistryValues& values = parsed.keys.at(audio);
    ASSERT_EQ(values.size(), 2U);  // "Ip" and "IP" are one value; the last one wins
    EXPECT_EQ(values.at("ip").dword, 2U);
    // The backslash at the end of the hex line joins it with the next one, whose leading spaces
    // are skipped.
    EXPECT_EQ(values.at("Long").bytes, (std::vector<std::uint8_t>{1, 2, 3, 4}));
    // Parents of a key exist as keys.
    EXPECT_TRUE(parsed.keys.contains(KeyName{RegistryRoot::CurrentUser, "Software\\Quorvane"}));
    EXPECT_EQ(
        parsed.keys.at(KeyName{RegistryRoot::LocalMachine, "Software\\Vendor"}).at("name").text,
        "x");
}

// A line that cannot be read is listed with its number; everything else is kept.
TEST(SettingsText, BadLinesAreListedAndTheRestIsRead) {
    struct Case {
        std::string line;
        std::size_t badCount;  // the line itself, and the good value under a bad section
    };
    // Each line breaks one rule, and the parser must reject it whole and not keep the part it
    // could read: for "dword:12g" the value A must not become 0x12.
    const std::vector<Case> cases = {
        {"\"A\"=dword:123456789", 1},  // more than 32 bits
        {"\"A\"=dword:12g", 1},
        {"\"A\"=dword:", 1},
        {"\"A\"=hex(b):01,02", 1},  // a QWORD has eight bytes
        {"\"A\"=hex:1,234", 1},
        {"\"A\"=hex(2):41,00", 1},
        {"\"A\"=\"unterminated", 1},
        {"\"A\"=\"bad \\q escape\"", 1},
        {"\"A\"=\"half \\x4\"", 1},
        {"\"A\"=\"trailing\" junk", 1},
        {"\"A\" dword:1", 1},
        {"\"A\"=-", 1},
        {"garbage \x01\xff", 1},
        {"[HKEY_CLASSES_ROOT\\x]", 2},
        {"[HKEY_CURRENT_USER\\broken", 2},
        {"[-HKEY_CURRENT_USER\\x]", 2},
    };
    for (const Case& c : cases) {
        // The tested line is always the fifth: header, blank line, section K and "Before" come
        // first. "After" and section L follow to show where reading picks up again.
        std::string file = "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n\"Before\"=dword:1\n" + c.line +
                           "\n\"After\"=dword:2\n[HKEY_CURRENT_USER\\L]\n\"Next\"=\"n\"\n";
        ParsedSettings parsed = parseSettingsText(file);
        // ASSERT and not EXPECT, because badLines[0] is read right after and must exist.
        ASSERT_EQ(parsed.badLines.size(), c.badCount) << c.line;
        EXPECT_EQ(parsed.badLines[0].number, 5U) << c.line;
        EXPECT_EQ(parsed.badLines[0].text, c.line);
        const RegistryValues& k = parsed.keys.at(KeyName{RegistryRoot::CurrentUser, "K"});
        EXPECT_EQ(k.at("Before").dword, 1U) << c.line;
        // After a bad section line the parser no longer knows which key it is in. "After" must
        // then be listed as bad as well and not fall into K; the next good section ends that
        // state.
        EXPECT_EQ(k.contains("After"), c.badCount == 1) << c.line;
        EXPECT_EQ(parsed.keys.at(KeyName{RegistryRoot::CurrentUser, "L"}).at("Next").text, "n");
    }
}

TEST(SettingsText, MissingHeaderAndStrayValuesAreBadLines) {
    ParsedSettings parsed =
        parseSettingsText("\"Orphan\"=dword:1\n[HKEY_CURRENT_USER\\K]\n\"A\"=dword:1\n");
    ASSERT_EQ(parsed.badLines.size(), 2U);  // no header; a value outside any key
    EXPECT_EQ(parsed.badLines[1].number, 1U);
    EXPECT_EQ(parsed.keys.at(KeyName{RegistryRoot::CurrentUser, "k"}).at("a").dword, 1U);

    EXPECT_TRUE(parseSettingsText("").badLines.empty());
    // Text with nothing but blank lines holds no settings, so the missing header is not reported.
    EXPECT_TRUE(parseSettingsText("\n\n").badLines.empty());
}

TEST(SettingsText, EmptyParentsAreImpliedByTheirSubkeys) {
    RegistryKeys keys;
    // This creates A and A\B along with A\B\C.
    createKey(keys, KeyName{RegistryRoot::CurrentUser, "A\\B\\C"});
    createKey(keys, KeyName{RegistryRoot::CurrentUser, "A b"});  // sorts between A and A\B
    std::string file = formatSettingsText(keys);
    // A and A\B get no section of their own, since parsing the line for A\B\C brings them back. "A
    // b" comes right after A in the order, so looking only at the next key would not show that A
    // has subkeys.
    EXPECT_EQ(file, "REGEDIT4\n\n[HKEY_CURRENT_USER\\A b]\n\n[HKEY_CURRENT_USER\\A\\B\\C]\n");
    EXPECT_EQ(parseSettingsText(file).keys, keys);
}

}  // namespace
}  // namespace velkaro
