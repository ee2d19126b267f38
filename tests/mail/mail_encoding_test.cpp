/*
 * Checks the encoders that turn text, header values and display names into mail format, and the
 * charset conversions beside them. Tables of input and expected output fix the exact form of the
 * edge cases. Round trips then run body text through PrepareText and QuotedPrintableEncode, and
 * undo it in reverse with Unstuff and QuotedPrintableDecode. Those decoders are written separately
 * from the encoders, so a mistake in an encoder is not hidden by the same mistake in its reader.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "mail/MailDecoding.h"
#include "mail/MailEncoding.h"
#include "mail/TextCharset.h"

namespace velkaro::mail {
namespace {

using test::DecodeHeaderWords;
using test::QuotedPrintableDecode;
using test::Unstuff;

// Shared by the table tests; `name` is printed when a row fails.
struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(PrepareText, LineEndsAndTransparency) {
    // CR LF counts as one line end and a CR or LF without its partner as another, so "\r\r\n\n"
    // holds three. A period is doubled only at the start of a line, where a lone "." would
    // otherwise end the message: "..c" becomes "...c", while "a.b" stays.
    const Case cases[] = {
        {"mixed line ends", "a\rb\nc\r\nd", "a\r\nb\r\nc\r\nd"},
        {"none doubled", "\r\r\n\n", "\r\n\r\n\r\n"},
        {"CR LF split across CR", "x\r\r\ny", "x\r\n\r\ny"},
        {"first line a period", ".\r\nafter", "..\r\nafter"},
        {"later lines with periods", "a\n.b\r..c", "a\r\n..b\r\n...c"},
        {"period inside a line", "a.b", "a.b"},
        {"empty", "", ""},
        {"ends with a period line", "a\n.", "a\r\n.."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrepareText(c.input), c.expected) << c.name;
    }
}

TEST(QuotedPrintableEncode, Escapes) {
    // A line may hold 76 characters, including the "=" of a soft break. 77 x's therefore split
    // into 75 plus "=", then the remaining two.
    const std::string x76(76, 'x');
    const std::string x77(77, 'x');
    // Where a line must break, the rows show a break after a blank or an escape preferred to
    // filling the line: 60 x's and "=E9" break there, at 63 characters. White space is escaped
    // only at the end of a line, so "  " becomes " =20". A soft break can put a period at the
    // start of a new line, which PrepareText could not foresee, so the encoder doubles that one
    // itself.
    const Case cases[] = {
        {"equals sign", "a=b", "a=3Db"},
        {"tab and blank inside", "a\tb c", "a\tb c"},
        {"DEL", "\x7F", "=7F"},
        {"high byte", "caf\xE9", "caf=E9"},
        {"control bytes", std::string("\x00\x1F", 2), "=00=1F"},
        {"76 characters stay whole", x76, x76},
        {"77 characters", x77, std::string(75, 'x') + "=\r\nxx"},
        {"blank at the end of the text", "ab ", "ab=20"},
        {"tab at the end of a line", "ab\t\r\nc", "ab=09\r\nc"},
        {"white line", "  \r\n", " =20\r\n"},
        {"blank before a soft break stays", std::string(70, 'x') + " " + std::string(10, 'y'),
         std::string(70, 'x') + " =\r\n" + std::string(10, 'y')},
        {"escape is never split", std::string(74, 'x') + "=yy",
         std::string(74, 'x') + "=\r\n=3Dyy"},
        {"break after the last whole escape", std::string(60, 'x') + "\xE9" + std::string(20, 'y'),
         std::string(60, 'x') + "=E9=\r\n" + std::string(20, 'y')},
        {"period after a soft break", std::string(75, 'x') + ".abc",
         std::string(75, 'x') + "=\r\n..abc"},
        {"lone CR and LF are escaped", "a\rb\nc", "a=0Db=0Ac"},
        {"CR LF stays a line end", "a\r\nb", "a\r\nb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedPrintableEncode(c.input), c.expected) << c.name;
    }
}

// Texts that matter to a reader: long lines, "=", leading dots, trailing blanks, mixed
// line ends, characters outside ASCII; plus random bytes.
std::vector<std::string> sampleTexts() {
    std::vector<std::string> texts = {
        "",
        "plain",
        std::string(300, 'a'),
        "x=y=z " + std::string(200, '='),
        ".\r\n..\r\n.leading\n" + std::string(80, '.'),
        "trailing   \r\ntabs\t\t\nend ",
        "mixed\rends\nand\r\nmore\r\r\n\n",
        std::string("caf\xE9 ") + std::string(100, '\xFC'),
        std::string(75, 'x') + "." + std::string(75, 'y') + ".",
    };
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int i = 0; i < 200; ++i) {
        std::string text(random() % 400, '\0');
        for (auto& c : text) {
            // Mostly line structure and the characters the encoder treats specially.
            static const char kAlphabet[] = " \t\r\n.=a";
            // About one character in three is an arbitrary byte; the others come from the seven of
            // kAlphabet. The modulus 7 leaves out the terminating NUL of the array.
            c = random() % 3 == 0 ? static_cast<char>(random() % 256) : kAlphabet[random() % 7];
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(QuotedPrintableEncode, ReadsBackAndKeepsLinesSafe) {
    for (const auto& text : sampleTexts()) {
        const std::string wire = QuotedPrintableEncode(PrepareText(text));
        // Periods were doubled on the finished lines, so they have to come off before the soft
        // breaks are joined.
        const std::string received = Unstuff(wire);
        const auto decoded = QuotedPrintableDecode(received);
        ASSERT_TRUE(decoded.has_value()) << testing::PrintToString(text);
        // The comparison is with the text after its line ends became CR LF, because PrepareText
        // does not keep the original kind.
        EXPECT_EQ(*decoded, test::WithLineEnds(text)) << testing::PrintToString(text);

        std::size_t start = 0;
        // `<=` also visits the empty piece after a final CR LF; with no further line end, `end +
        // 2` moves past the size and stops the loop. Lengths are measured after unstuffing, so a
        // doubled period does not count towards the 76.
        while (start <= received.size()) {
            std::size_t end = received.find("\r\n", start);
            if (end == std::string::npos) end = received.size();
            const std::string line = received.substr(start, end - start);
            EXPECT_LE(line.size(), 76u) << testing::PrintToString(line);
            EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
            if (!line.empty()) {
                EXPECT_NE(line.back(), ' ') << testing::PrintToString(line);
                EXPECT_NE(line.back(), '\t') << testing::PrintToString(line);
            }
            start = end + 2;
        }
    }
}

TEST(HeaderWordEncode, Values) {
    // Pure ASCII passes unencoded, even when it looks like an encoded word. One byte outside ASCII
    // turns the whole value into a word, in which a blank is "_" and a real underscore "=5F". CR
    // LF becomes a single blank in both forms, so what follows it remains part of the same field.
    const Case cases[] = {
        {"Latin-1 subject", "St\xF6rung", "=?iso-8859-1?q?St=F6rung?="},
        {"blank and question mark", "\xE9 ?", "=?iso-8859-1?q?=E9_=3F?="},
        {"underscore and equals", "\xE9_=", "=?iso-8859-1?q?=E9=5F=3D?="},
        {"pure ASCII with ? and =", "a?b=c =?x?=", "a?b=c =?x?="},
        {"control bytes inside a word are escaped", "\xE9\x01\t", "=?iso-8859-1?q?=E9=01=09?="},
        {"line ends in ASCII become blanks", "disk full\r\nBcc: x@y\nz", "disk full Bcc: x@y z"},
        {"line ends in a word become blanks", "\xE9\r\nBcc: x", "=?iso-8859-1?q?=E9_Bcc:_x?="},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeaderWordEncode(c.input, "iso-8859-1"), c.expected) << c.name;
    }
}

TEST(HeaderWordEncode, LongValuesBecomeSeveralWordsThatReadBack) {
    std::string subject;
    // Six bytes a round, 360 in all, with characters of two and three bytes so that a careless cut
    // would fall inside one.
    for (int i = 0; i < 60; ++i) subject += "\xC3\xBC\xE2\x82\xAC ";  // "ü€ "
    const std::string encoded = HeaderWordEncode(subject, "utf-8");

    std::size_t start = 0;
    int words = 0;
    while ((start = encoded.find("=?", start)) != std::string::npos) {
        // The search starts after the ten characters of "=?utf-8?q?". Otherwise the last "?" of
        // that prefix and the "=" of a first escape would pass for the end of the word.
        const std::size_t end = encoded.find("?=", start + 10) + 2;
        const std::string word = encoded.substr(start, end - start);
        EXPECT_LE(word.size(), 75u);
        // Each word on its own is whole UTF-8: no character is cut between two words.
        const auto alone = DecodeHeaderWords(word);
        ASSERT_TRUE(alone.has_value());
        // validUtf8 replaces broken sequences, so unchanged text proves that the word holds whole
        // characters.
        EXPECT_EQ(validUtf8(alone->text), alone->text) << word;
        start = end;
        ++words;
    }
    EXPECT_GT(words, 1);
    EXPECT_EQ(encoded.find("\r\n="), std::string::npos) << "folded lines start with a blank";

    const auto decoded = DecodeHeaderWords(encoded);
    ASSERT_TRUE(decoded.has_value());
    // White space between two encoded words is dropped on reading, so the blanks of the subject
    // must be encoded inside the words to come back.
    EXPECT_EQ(decoded->text, subject);
    EXPECT_EQ(decoded->charset, "utf-8");
}

TEST(displayNameEncode, Forms) {
    // Three forms are expected: a plain name as it is, one with special characters as a quoted
    // string with `"` and `\` escaped, and an encoded word for bytes outside ASCII. ASCII that
    // contains something like an encoded word is encoded as well, so that a reader shows those
    // characters instead of decoding them.
    const Case cases[] = {
        {"plain", "Velkaro", "Velkaro"},
        {"comma would split the list", "Ops, Night", "\"Ops, Night\""},
        {"quotes and backslash", "a \"b\" \\", "\"a \\\"b\\\" \\\\\""},
        {"high byte, strict phrase set", "J\xFCrgen (Ops)", "=?iso-8859-1?q?J=FCrgen_=28Ops=29?="},
        {"line end", "Night\r\nBcc: x", "\"Night Bcc: x\""},
        {"reads like an encoded word",
         "=?utf-8?q?Boss?=", "=?iso-8859-1?q?=3D=3Futf-8=3Fq=3FBoss=3F=3D?="},
        {"an encoded word inside",
         "Ops =?utf-8?b?QQ==?=", "=?iso-8859-1?q?Ops_=3D=3Futf-8=3Fb=3FQQ=3D=3D=3F=3D?="},
        {"equals or question mark alone stay", "a=b? c", "a=b? c"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(displayNameEncode(c.input, "iso-8859-1"), c.expected) << c.name;
    }
}

// The lines of a folded field, without their CR LF.
std::vector<std::string> linesOf(const std::string& field) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = field.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(field.substr(start, end - start));
    }
    // After the last CR LF `start` equals the size; anything left over would be an unfinished
    // line.
    EXPECT_EQ(start, field.size()) << "the field ends in CR LF";
    return lines;
}

TEST(foldHeaderField, LinesStayWithin78WhereABlankAllowsAndNeverReach998) {
    std::string words;
    for (int i = 0; i < 400; ++i) words += "word" + std::to_string(i % 10) + " ";
    words.pop_back();
    struct FoldCase {
        const char* name;
        std::string value;
        std::size_t longestLine;  // 0: cannot be folded below 998
    };
    // Lengths include "Subject: ", nine characters, but not the CR LF. A continuation line keeps
    // its leading blank: thirteen times " word0" makes 78, and 100 w's make 101. A value without
    // blanks is refused once the line reaches 998, so 989 x's fail and 988 give a line of 997.
    const FoldCase cases[] = {
        {"short stays one line", "CPU high", 17},
        {"2000 characters of words", words, 78},
        {"a word longer than 78 stands on a line of its own", "a " + std::string(100, 'w') + " b",
         101},
        {"runs of blanks stay with the word after them", "a" + std::string(120, ' ') + "b c", 121},
        {"trailing blanks are not a line of their own", "a b" + std::string(100, ' '), 102},
        {"no blank at all in 2000 characters", std::string(2000, 'x'), 0},
        {"just too long for a line", std::string(998 - 9, 'x'), 0},
        {"just short enough", std::string(997 - 9, 'x'), 997},
    };
    for (const auto& c : cases) {
        const auto field = foldHeaderField("Subject", c.value);
        if (c.longestLine == 0) {
            EXPECT_FALSE(field.has_value()) << c.name;
            continue;
        }
        ASSERT_TRUE(field.has_value()) << c.name;
        const std::vector<std::string> lines = linesOf(*field);
        std::string unfolded;
        std::size_t longest = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            longest = std::max(longest, lines[i].size());
            EXPECT_NE(lines[i].find_first_not_of(" \t"), std::string::npos)
                << c.name << ": a line of blanks only";
            // A run of blanks must not be split by a fold; the last line is exempt because the
            // value itself may end in blanks.
            if (i + 1 < lines.size()) {
                EXPECT_NE(lines[i].back(), ' ') << c.name << ": a fold after blanks";
            }
            unfolded += lines[i];
        }
        EXPECT_EQ(longest, c.longestLine) << c.name;
        // Removing the CR LF pairs is enough to unfold, since each fold stands before a blank that
        // was already in the value.
        EXPECT_EQ(unfolded, "Subject: " + c.value) << c.name << ": unfolding gives it back";
    }
    // Folds a value holds already are undone before folding anew.
    EXPECT_EQ(foldHeaderField("Subject", "=?utf-8?q?a?=\r\n =?utf-8?q?b?="),
              "Subject: =?utf-8?q?a?= =?utf-8?q?b?=\r\n");
}

TEST(TextCharset, FitsAndTranscodes) {
    EXPECT_TRUE(fitsLatin1("St\xC3\xB6rung"));
    EXPECT_FALSE(fitsLatin1("\xE2\x82\xAC"));
    EXPECT_FALSE(fitsLatin1("\xF6"));  // not UTF-8 at all
    EXPECT_EQ(utf8ToLatin1("St\xC3\xB6rung \xC3\xBF"), "St\xF6rung \xFF");
    // A character outside Latin-1 becomes one "?", however many bytes it takes in UTF-8.
    EXPECT_EQ(utf8ToLatin1("\xE2\x82\xAC"), "?");
    EXPECT_EQ(validUtf8("ok \xC3\xB6"), "ok \xC3\xB6");
    // Each byte that cannot be part of a valid character gives its own U+FFFD (EF BF BD): two for
    // the overlong pair, three for the surrogate, two for the sequence cut short.
    EXPECT_EQ(validUtf8("\xF6x"), "\xEF\xBF\xBDx");
    EXPECT_EQ(validUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong "/"
    EXPECT_EQ(validUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(validUtf8("\xE2\x82"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // cut short
}

}  // namespace
}  // namespace velkaro::mail
