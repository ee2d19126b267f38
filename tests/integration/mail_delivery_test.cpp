// Delivery to a real SMTP server (aiosmtpd), read back by an independent MIME parser
// (Python's email package): what a reader sees must be what the operator typed.

#include <gtest/gtest.h>

#include <string>

#include "integration/mail_smtp_sink.h"
#include "mail/MailDecoding.h"
#include "mail/NotificationMail.h"

namespace velkaro::mail {
namespace {

using namespace std::chrono_literals;

// Line ends as a reader compares them.
std::string lf(const std::string& text) {
    // Applied to the sent text and to the received text alike, so a body typed with \n still
    // equals its copy that arrived with \r\n.
    return test::WithLineEnds(text, "\n");
}

// One server process serves the whole suite, so messages of earlier tests stay in its store. Tests
// therefore compare stored() with a count taken beforehand and do not expect an absolute number.
class MailDelivery : public testing::Test {
protected:
    static void SetUpTestSuite() { sink_ = new test::SmtpSink(); }
    static void TearDownTestSuite() {
        // The destructor of the sink stops the Python process and waits for it, so leaving this
        // out would leave the server running after the suite.
        delete sink_;
        sink_ = nullptr;
    }

    // Sends one notification and returns what Python's parser read from what arrived.
    nlohmann::json deliver(const std::string& subject, const std::string& body,
                           const std::string& fromName = "Velkaro") {
        // Messages are numbered from 0 without gaps, so the count before sending is also the index
        // of the next message: with 3 stored, the new one is 0003.eml.
        const int before = sink_->stored();
        const MailServerSettings settings{"127.0.0.1", sink_->port(), fromName,
                                          "velkaro@example.org"};
        const MailResult r =
            sendNotificationMail(settings, "ops@example.org", subject, body, SmtpTimeouts{5s, 10s});
        // The ASSERT macros return without a value and so cannot be used in a function that
        // returns json. The checks here are EXPECT, and the line after them leaves early.
        EXPECT_TRUE(r.ok) << r.failure.step << ": " << r.failure.reply;
        EXPECT_EQ(sink_->stored(), before + 1);
        // The empty braces give a null json value, which callers test with is_null() before they
        // look up fields.
        if (!r.ok || sink_->stored() != before + 1) return {};
        return test::readWithPythonEmail(sink_->message(before));
    }

    static test::SmtpSink* sink_;
};

test::SmtpSink* MailDelivery::sink_ = nullptr;

TEST_F(MailDelivery, SinkIsRunning) {
    // The sink reports port 0 when its script ended without printing a line. This test gives that
    // condition a name of its own, apart from the delivery failures that would follow from it.
    ASSERT_GT(sink_->port(), 0);
}

TEST_F(MailDelivery, BodiesReadBackAsTyped) {
    struct Case {
        const char* name;
        std::string body;
        // The charset the part must declare. Plain ASCII bodies also expect iso-8859-1; utf-8 is
        // expected once a character lies beyond that set, such as the euro sign U+20AC.
        std::string charset;
    };
    std::string longWords;
    // Ten words of 6 characters and fifty of 7, each with its blank, make 410 characters; "end" is
    // added in the table so that the line does not end in a blank.
    for (int i = 0; i < 60; ++i) longWords += "word" + std::to_string(i) + " ";
    const Case cases[] = {
        {"plain", "CPU load on host1 is 97 %", "iso-8859-1"},
        {"long line without blanks", std::string(300, 'L'), "iso-8859-1"},
        {"long line with blanks", longWords + "end", "iso-8859-1"},
        {"equals signs", "a=b\n==\n=3D is not an escape here\n" + std::string(90, '='),
         "iso-8859-1"},
        {"leading dots", ".\n..\n.hidden\nmid.dle\n." + std::string(100, 'd') + "\n.",
         "iso-8859-1"},
        {"trailing blanks and tabs", "two blanks  \ntab\t\n   \nend ", "iso-8859-1"},
        {"mixed line ends", "cr\rlf\ncrlf\r\nnone", "iso-8859-1"},
        {"fits ISO-8859-1",
         "St\xC3\xB6rung: Gr\xC3\xBC\xC3\x9F"
         "e, 5 \xC2\xB0"
         "C, \xC3\xA9t\xC3\xA9",
         "iso-8859-1"},
        {"needs UTF-8", "Kosten 5 \xE2\x82\xAC, \xE6\x97\xA5\xE6\x9C\xAC, St\xC3\xB6rung", "utf-8"},
        {"long UTF-8 line", std::string(200, 'x') + "\xE2\x82\xAC" + std::string(100, 'y'),
         "utf-8"},
        {"empty", "", "iso-8859-1"},
        {"ends with a line end", "last line\n", "iso-8859-1"},
    };
    for (const auto& c : cases) {
        const nlohmann::json got = deliver(std::string("Case ") + c.name, c.body);
        // A null result has no fields to compare, so the test stops at the first body that was not
        // delivered.
        ASSERT_FALSE(got.is_null()) << c.name;
        EXPECT_EQ(got["content_type"], "multipart/mixed") << c.name;
        // Must be fatal, because the next line takes element 0 of a const array, and that is
        // undefined when the array is empty.
        ASSERT_EQ(got["parts"].size(), 1u) << c.name;
        const auto& part = got["parts"][0];
        EXPECT_EQ(part["content_type"], "text/plain") << c.name;
        EXPECT_EQ(part["charset"], c.charset) << c.name;
        // Both sides go through lf, so the choice of line end is ignored, but blanks at line ends
        // and a missing or extra last line still count as differences.
        EXPECT_EQ(lf(part["text"].get<std::string>()), lf(c.body)) << c.name;
        EXPECT_EQ(lf(got["relayed_texts"][0].get<std::string>()), lf(c.body)) << c.name;
        EXPECT_EQ(got["subject"], std::string("Case ") + c.name);
        EXPECT_TRUE(got["date_valid"].get<bool>()) << c.name;
        EXPECT_EQ(got["defects"], nlohmann::json::array()) << c.name;
    }
}

TEST_F(MailDelivery, SubjectsAndNamesReadBackAsTyped) {
    struct Case {
        const char* name;
        std::string subject;
        // Differs from the subject in just one case: a line end inside becomes a single blank, so
        // the text after it stays part of the subject and does not turn into a Bcc header.
        std::string expected;
        std::string fromName;
    };
    std::string longSubject;
    // Each turn adds 3 characters in 6 bytes, so the subject has 90 characters but 180 bytes. A
    // split made by bytes alone could cut a character in two.
    for (int i = 0; i < 30; ++i) longSubject += "\xC3\xBC\xE2\x82\xAC ";
    std::string words;
    while (words.size() < 2000) words += "disk" + std::to_string(words.size() % 7) + " full ";
    // Each turn adds 11 characters, so the loop stops at 2002 and this cuts the text to exactly
    // 2000, which ends in "ful" and not in a blank.
    words.resize(2000);
    std::string blankRuns;
    while (blankRuns.size() < 2000) blankRuns += "a" + std::string(97, ' ') + "b ";
    // Each turn adds 100 characters, so 20 turns give exactly 2000 and nothing is cut. The subject
    // ends in a blank, which has to come back as well.
    blankRuns.resize(2000);
    // The subjects of 2000 characters exceed the 998 that a mail line may hold, so they arrive
    // whole only if the header is folded and unfolded without loss. The last two names look like
    // encoded words and must come back literally; sent as they are, the first would be shown as
    // "The Boss".
    const Case cases[] = {
        {"ASCII with ? and =", "a?b=c on #HOST#", "a?b=c on #HOST#", "Velkaro"},
        {"ISO-8859-1", "St\xC3\xB6rung", "St\xC3\xB6rung", "J\xC3\xBCrgen M\xC3\xBCller"},
        {"UTF-8, long", longSubject, longSubject, "Ops \xE2\x82\xAC"},
        {"line end inside", "disk full\r\nBcc: victim@example.com",
         "disk full Bcc: victim@example.com", "Ops, Night"},
        {"2000 ASCII characters in words", words, words, "Velkaro"},
        {"2000 ASCII characters without a blank", std::string(2000, 'x'), std::string(2000, 'x'),
         "Velkaro"},
        {"2000 ASCII characters with long runs of blanks", blankRuns, blankRuns, "Velkaro"},
        {"a name that reads like an encoded word", "s", "s", "=?utf-8?q?The_Boss?="},
        {"a name with an encoded word inside", "s", "s", "Ops =?utf-8?b?QWRtaW4=?= Team"},
    };
    for (const auto& c : cases) {
        const nlohmann::json got = deliver(c.subject, "body", c.fromName);
        EXPECT_FALSE(got.is_null()) << c.name;
        if (got.is_null()) {
            continue;  // the other cases still tell what they tell
        }
        EXPECT_EQ(got["subject"], c.expected) << c.name;
        EXPECT_EQ(got["from_name"], c.fromName) << c.name;
        EXPECT_EQ(got["from_address"], "velkaro@example.org") << c.name;
        EXPECT_EQ(got["to"], nlohmann::json::array({"ops@example.org"})) << c.name;
        EXPECT_EQ(got["defects"], nlohmann::json::array()) << c.name;
    }
    // Indexes start at 0, so the newest message is at the count less one. The envelope holds the
    // addresses from the SMTP dialogue, separate from the headers checked in the loop, and it is
    // read for the last case only.
    const nlohmann::json envelope = sink_->envelope(sink_->stored() - 1);
    EXPECT_EQ(envelope["mail_from"], "velkaro@example.org");
    EXPECT_EQ(envelope["rcpt_tos"], nlohmann::json::array({"ops@example.org"}));
}

TEST_F(MailDelivery, ANameWithoutBlanksTooLongForALineIsStillDelivered) {
    // Encoded words fold between them; a reader shows a blank where a phrase was folded.
    const std::string name(1500, 'N');
    const nlohmann::json got = deliver("s", "b", name);
    ASSERT_FALSE(got.is_null());
    std::string shown = got["from_name"].get<std::string>();
    // The name itself has no blanks, so any blank found here came from folding. Removing them
    // still leaves a lost or repeated N visible in the comparison.
    std::erase(shown, ' ');
    EXPECT_EQ(shown, name);
    EXPECT_EQ(got["from_address"], "velkaro@example.org");
}

TEST_F(MailDelivery, AnInternationalDomainTravelsInItsAsciiForm) {
    const int before = sink_->stored();
    // The deliver helper has fixed ASCII addresses, so this test builds its own settings and does
    // the counting itself. The domain literal is split because the c of "cher" would be read as
    // another hex digit.
    const MailServerSettings settings{"127.0.0.1", sink_->port(), "Velkaro",
                                      "velkaro@b\xC3\xBC"
                                      "cher.example"};
    const MailResult r = sendNotificationMail(settings,
                                              "ops@m\xC3\xBC"
                                              "nchen.example",
                                              "s", "b", SmtpTimeouts{5s, 10s});
    ASSERT_TRUE(r.ok) << r.failure.step << ": " << r.failure.reply;
    ASSERT_EQ(sink_->stored(), before + 1);
    const nlohmann::json envelope = sink_->envelope(before);
    // The converted domain must appear in the envelope and in the headers alike, for the sender
    // and for the recipient. The part before the @ stays unchanged.
    EXPECT_EQ(envelope["mail_from"], "velkaro@xn--bcher-kva.example");
    EXPECT_EQ(envelope["rcpt_tos"], nlohmann::json::array({"ops@xn--mnchen-3ya.example"}));
    const nlohmann::json got = test::readWithPythonEmail(sink_->message(before));
    EXPECT_EQ(got["to"], nlohmann::json::array({"ops@xn--mnchen-3ya.example"}));
    EXPECT_EQ(got["from_address"], "velkaro@xn--bcher-kva.example");
    EXPECT_EQ(got["defects"], nlohmann::json::array());
}

TEST_F(MailDelivery, ANonAsciiLocalPartIsRefusedBeforeConnecting) {
    const int before = sink_->stored();
    const MailServerSettings settings{"127.0.0.1", sink_->port(), "Velkaro", "velkaro@example.org"};
    const MailResult r =
        sendNotificationMail(settings, "j\xC3\xB6rg@example.org", "s", "b", SmtpTimeouts{5s, 10s});
    EXPECT_FALSE(r.ok);
    // The failure carries the name of the SMTP step that the address belongs to, although the
    // program words the reply itself. A domain has an ASCII form to fall back on, as in the test
    // above, but a local part has none.
    EXPECT_EQ(r.failure.step, "RCPT TO");
    EXPECT_EQ(r.failure.reply,
              "the address \"j\xC3\xB6rg@example.org\" has characters beyond ASCII before the "
              "@, which only a mail server with SMTPUTF8 takes; Velkaro does not send it");
    // The sink is running and its port is in the settings, so an unchanged count means the message
    // was held back and not that a server was lacking.
    EXPECT_EQ(sink_->stored(), before);
}

}  // namespace
}  // namespace velkaro::mail
