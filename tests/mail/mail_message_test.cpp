/*
 * Checks the text a CMailMessage renders, the date format of its header and the random identifiers
 * from uuid::generate. The message tests start from one helper that builds a complete message,
 * change single fields, and then inspect BuildHeader and the joined pieces of BuildBody.
 * Boundaries differ from message to message, so expected text is assembled from the message's own
 * root boundary. The time zone is state of the whole process: one test replaces it through TZ and
 * puts it back before it ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <regex>
#include <set>
#include <string>

#include "mail/CMailMessage.h"
#include "mail/CSMTPConnection.h"
#include "mail/MailDate.h"
#include "platform/uuid/Uuid.h"

namespace velkaro::mail {
namespace {

// Joining first lets a search match text that runs across two pieces.
std::string joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const auto& p : pieces) all += p;
    return all;
}

CMailMessage notification(const std::string& subject, const std::string& body) {
    CMailMessage m;
    m.EnableMime();
    m.AddTo({"", "ops@example.org"});
    m.sender = {"Velkaro", "velkaro@example.org"};
    m.subject = subject;
    m.SetBodyText(body);
    m.date = 1021637002;  // fixed moment; the zone is the test process's own
    return m;
}

TEST(CMailMessage, NotificationDataHasTheFixedShape) {
    const CMailMessage m = notification("CPU high", "load 99%\nnext line");
    ASSERT_EQ(m.root().children.size(), 1u);
    const std::string& root = m.root().boundary;

    EXPECT_EQ(m.BuildHeader(),
              "From: Velkaro <velkaro@example.org>\r\n"
              "To: ops@example.org\r\n"
              "Subject: CPU high\r\n"
              "Date: " +
                  formatMailDate(1021637002) +
                  "\r\n"
                  "X-Mailer: CSMTPConnection v2.17\r\n"
                  "MIME-Version: 1.0\r\n"
                  "Content-Type: multipart/mixed; boundary=\"" +
                  root +
                  "\"\r\n"
                  "Content-Transfer-Encoding: 7bit\r\n"
                  "\r\n");
    // The LF in the body comes out as CRLF, and the percent sign needs no quoted-printable escape.
    // The closing delimiter ends in two hyphens with no line break after it.
    EXPECT_EQ(joined(m.BuildBody()),
              "This is a multi-part message in MIME format"
              "\r\n--" +
                  root +
                  "\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
                  "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
                  "load 99%\r\nnext line"
                  "\r\n--" +
                  root + "--");
}

TEST(CMailMessage, EmptyBodyAndBareSender) {
    CMailMessage m = notification("s", "");
    m.sender = {"", "velkaro@example.org"};
    const std::string body = joined(m.BuildBody());
    // Three CRLFs in a row: one ends the last part header, one is the blank line, and one belongs
    // to the delimiter after the empty text.
    EXPECT_NE(body.find("quoted-printable\r\n\r\n\r\n--" + m.root().boundary + "--"),
              std::string::npos);
    EXPECT_EQ(m.BuildHeader().rfind("From: velkaro@example.org\r\n", 0), 0u);
}

TEST(CMailMessage, BoundariesAreFreshAndTheTextPartsOwnIsUnused) {
    const CMailMessage a = notification("s", "b");
    const CMailMessage b = notification("s", "b");
    EXPECT_NE(a.root().boundary, b.root().boundary);
    const std::string& own = a.root().children[0].boundary;
    // 36 is the length of the 8-4-4-4-12 form with its four hyphens.
    EXPECT_EQ(own.size(), 36u);
    EXPECT_EQ((a.BuildHeader() + joined(a.BuildBody())).find(own), std::string::npos);
}

TEST(CMailMessage, SettingTheBodyTwiceReplacesIt) {
    CMailMessage m = notification("s", "first");
    m.EnableMime();  // a second call changes nothing
    m.SetBodyText("second");
    // The helper has already set a body, so a call that appended would leave two children here.
    ASSERT_EQ(m.root().children.size(), 1u);
    EXPECT_EQ(m.root().children[0].text, "second");
    EXPECT_EQ(m.root().text, "This is a multi-part message in MIME format");
}

// The literal is split before the final "e" because a hex escape takes in as many hex digits as
// follow, and "e" is one.
TEST(CMailMessage, CharsetFollowsTheCharacters) {
    // "Störung" fits ISO-8859-1 and is written in it, transcoded.
    CMailMessage latin = notification("St\xC3\xB6rung",
                                      "Gr\xC3\xBC\xC3\x9F"
                                      "e");
    // The UTF-8 pair C3 B6 is U+00F6, which becomes the single byte F6; likewise C3 BC becomes FC
    // and C3 9F becomes DF.
    EXPECT_EQ(latin.charset(), "iso-8859-1");
    EXPECT_NE(latin.BuildHeader().find("Subject: =?iso-8859-1?q?St=F6rung?=\r\n"),
              std::string::npos);
    EXPECT_NE(joined(latin.BuildBody()).find("charset=iso-8859-1\r\n"), std::string::npos);
    EXPECT_NE(joined(latin.BuildBody()).find("Gr=FC=DFe"), std::string::npos);

    // The euro sign does not: the whole message is UTF-8.
    CMailMessage utf8 = notification("ok", "5 \xE2\x82\xAC and \xC3\xB6");
    EXPECT_EQ(utf8.charset(), "utf-8");
    EXPECT_NE(joined(utf8.BuildBody()).find("charset=utf-8\r\n"), std::string::npos);
    // The second character alone would fit ISO-8859-1, but one charset covers the message, so it
    // stays as the two bytes C3 B6 and not F6.
    EXPECT_NE(joined(utf8.BuildBody()).find("5 =E2=82=AC and =C3=B6"), std::string::npos);
    EXPECT_NE(utf8.BuildHeader().find("Subject: ok\r\n"), std::string::npos);
}

TEST(CMailMessage, HeaderValuesCannotAddHeaders) {
    CMailMessage m = notification("disk full on host\r\nBcc: victim@example.com", "b");
    m.sender = {"Ops\nX-Evil: 1", "velkaro@example.org"};
    m.AddTo({"", "a@example.org\r\nCc: c@example.com"});
    const std::string header = m.BuildHeader();
    const std::regex line("[^\r\n]*\r\n");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), line);
         it != std::sregex_iterator(); ++it) {
        const std::string text = it->str();
        // rfind with position 0 can match only at the start, so the same words inside a folded or
        // joined value are allowed.
        EXPECT_FALSE(text.rfind("Bcc:", 0) == 0 || text.rfind("X-Evil:", 0) == 0 ||
                     text.rfind("Cc:", 0) == 0)
            << text;
    }
    // The first LF must belong to a CRLF pair. The sender's name holds a bare LF and is in the
    // first header line, so an LF kept there would be found first.
    EXPECT_EQ(header.find('\n'), header.find("\r\n") + 1);
    // The CRLF inside the subject becomes one space, which keeps the rest as plain subject text.
    EXPECT_NE(header.find("Subject: disk full on host Bcc: victim@example.com\r\n"),
              std::string::npos);
}

TEST(CMailMessage, DisplayNameIsEncodedAloneAddressOutside) {
    CMailMessage m = notification("s", "b");
    m.sender = {"J\xC3\xBCrgen", "j@example.org"};
    m.AddTo({"Ops, Night", "night@example.org"});
    const std::string header = m.BuildHeader();
    EXPECT_NE(header.find("From: =?iso-8859-1?q?J=FCrgen?= <j@example.org>\r\n"),
              std::string::npos);
    // The comma in the name would otherwise separate two addresses, so the name is quoted.
    EXPECT_NE(header.find("To: ops@example.org,\"Ops, Night\" <night@example.org>\r\n"),
              std::string::npos);
}

TEST(CMailMessage, LongHeaderValuesAreFoldedBelow998) {
    std::string words;
    for (int i = 0; i < 400; ++i) words += "disk" + std::to_string(i % 10) + " ";
    // The first subject has 2400 characters with a space after each word; the second has no space
    // at which it could be folded.
    for (const std::string& subject : {words, std::string(2000, 'x')}) {
        CMailMessage m = notification(subject, "b");
        m.sender = {std::string(1200, 'N'), "velkaro@example.org"};
        const std::string header = m.BuildHeader();
        std::size_t start = 0;
        // The length leaves out the CRLF, and the step of 2 skips it.
        for (std::size_t end; (end = header.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            EXPECT_LT(end - start, 998U) << header.substr(start, 100);
            // Every line that can be folded is: encoded words are at most 75 characters.
            EXPECT_LE(end - start, 78U + 9) << header.substr(start, 100);
        }
    }
}

TEST(CMailMessage, AddressesCarryTheirAsciiForm) {
    CMailMessage m = notification("s", "b");
    // Drops the recipient the helper added, so the To line holds just the one under test.
    m.recipients.clear();
    m.AddTo({"",
             "ops@b\xC3\xBC"
             "cher.example"});
    m.sender = {"", "velkaro@example.org"};
    EXPECT_NE(m.BuildHeader().find("To: ops@xn--bcher-kva.example\r\n"), std::string::npos)
        << m.BuildHeader();
    std::string error;
    EXPECT_EQ(CSMTPConnection::envelopeAddress("ops@B\xC3\xBC"
                                               "cher.Example",
                                               error),
              "ops@xn--bcher-kva.example");
    // An address that is already ASCII comes back with its case unchanged, unlike the converted
    // domain above.
    EXPECT_EQ(CSMTPConnection::envelopeAddress("Ops@Example.ORG", error), "Ops@Example.ORG");
    // Only the domain has an ASCII form; a local part with other characters gives no address, and
    // the reason goes into error.
    EXPECT_EQ(CSMTPConnection::envelopeAddress("j\xC3\xB6rg@example.org", error), std::nullopt);
    EXPECT_NE(error.find("SMTPUTF8"), std::string::npos) << error;
}

TEST(formatMailDate, EnglishNamesAndNumericZone) {
    // tm_year counts from 1900 and tm_mon from 0, so 4 is May; tm_wday 5 is Friday.
    std::tm t{};
    t.tm_year = 2002 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 17;
    t.tm_wday = 5;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 22;
    EXPECT_EQ(formatMailDate(t, 7200), "Fri, 17 May 2002 14:03:22 +0200");
    EXPECT_EQ(formatMailDate(t, 19800), "Fri, 17 May 2002 14:03:22 +0530");
    // The offset is in seconds: 12600 is 3 hours 30 minutes, and the sign stands once before both.
    EXPECT_EQ(formatMailDate(t, -12600), "Fri, 17 May 2002 14:03:22 -0330");
    EXPECT_EQ(formatMailDate(t, 0), "Fri, 17 May 2002 14:03:22 +0000");
    t.tm_mday = 5;
    t.tm_hour = 4;
    t.tm_wday = 0;
    t.tm_mon = 0;
    // 5 January 2002 was a Saturday; "Sun" shows that the weekday is taken from tm_wday and not
    // worked out from the date.
    EXPECT_EQ(formatMailDate(t, -36000), "Sun, 05 Jan 2002 04:03:22 -1000");
}

// The zone of a moment includes daylight saving when it is in effect then. A POSIX TZ
// rule needs no zone database.
TEST(formatMailDate, ZoneOfTheMomentWithDaylightSaving) {
    const char* old = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; afterwards old serves only to
    // tell an unset TZ from an empty one.
    const std::string saved = old ? old : "";
    // POSIX counts offsets west of Greenwich as positive, so CET-1 is UTC+1. Summer time runs from
    // the last Sunday of March to the last Sunday of October.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // EXPECT rather than ASSERT matters here: a fatal failure would return before TZ is restored
    // and change the zone for later tests.
    EXPECT_EQ(formatMailDate(1021637002), "Fri, 17 May 2002 14:03:22 +0200");  // summer
    EXPECT_EQ(formatMailDate(1011276202), "Thu, 17 Jan 2002 15:03:22 +0100");  // winter
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(formatMailDate(1021637002), "Fri, 17 May 2002 12:03:22 +0000");
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST(Uuid, RandomVersion4InLowerCase) {
    // The fixed 4 is the version digit; 8, 9, a or b are the digits whose top two bits are the
    // variant 10.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string id = uuid::generate();
        EXPECT_TRUE(std::regex_match(id, form)) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

}  // namespace
}  // namespace velkaro::mail
