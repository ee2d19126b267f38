/*
 * Checks the form body that reports a host's state to a web script, and the handling of the
 * script's address. Settings and a host snapshot are gathered into WebsiteFormValues, which
 * buildWebsiteForm turns into one line of name=value fields in a fixed order. The tests start from
 * sample() and change just the values they are about, then compare the whole text or search it for
 * single fields. The address tests cover two separate steps: scriptUrlValid judges what was typed,
 * and splitScriptUrl cuts it into host and path.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AppSettings.h"
#include "web/WebsiteForm.h"

namespace velkaro {
namespace {

// Returns the field names in order, duplicates included, so that a comparison catches a missing,
// repeated or misplaced field.
std::vector<std::string> fieldNames(const std::string& form) {
    std::vector<std::string> names;
    std::size_t at = 0;
    // The bound includes the size on purpose: a stray "&" at the end leaves at equal to the size
    // and yields one more, empty name. After the last field at is size + 1, which ends the loop.
    while (at <= form.size()) {
        std::size_t end = form.find('&', at);
        if (end == std::string::npos) end = form.size();
        const std::string field = form.substr(at, end - at);
        // Without a "=", find gives npos and substr returns the whole field as the name.
        names.push_back(field.substr(0, field.find('=')));
        at = end + 1;
    }
    return names;
}

// The values differ from one another where they can, so that two swapped fields show up in the
// expected text. rulesActive and averages are left at their defaults.
WebsiteFormValues sample() {
    WebsiteFormValues v;
    v.host.hostName = "web1";
    v.host.hostAddress = "10.0.0.7";
    v.host.sampleValid = true;
    ResourceSample& s = v.host.current;
    s.cpuLoad = 42;
    s.processes = 120;
    s.threads = 640;
    s.memUsed = 2048;
    s.memPages = 12;
    s.memPagefile = 7;
    s.diskReadBusy = 4;
    s.diskWriteBusy = 9;
    s.diskReadRate = 300;
    s.diskWriteRate = 45;
    s.netReceive = 100;
    s.netSend = 23;
    // 90061 s is 86400 + 3600 + 60 + 1, so days, hours, minutes and seconds are 1 each.
    v.host.uptime = UptimeParts::fromSeconds(90061);
    v.host.bootDate = "3/20/2002";
    v.host.bootTime = "2:03:22 PM";
    v.hostListActive = true;
    v.hostChange = true;
    v.hostListInterval = 5;
    v.wwwInterval = 10;
    v.queryInterval = 3;
    return v;
}

TEST(WebsiteFormTest, CurrentValuesInTheirOrderAndFormats) {
    // The totals are computed, not stored: 300 + 45 gives DISKTOTAL=345 and 100 + 23 gives
    // NETTOTAL=123. Of the date and time texts only the space is escaped, as %20; slashes and
    // colons go out as they are.
    EXPECT_EQ(buildWebsiteForm(sample()),
              "CPULOAD=42&CPUPROCESS=120&CPUTHREAD=640&MEMUSED=2048&MEMPAGES=12&MEMPAGEFILE=7"
              "&DISKREAD=4&DISKWRITE=9&DISKTOTAL=345&NETRECEIVE=100&NETSEND=23&NETTOTAL=123"
              "&AVERAGEVALUES=No&HOSTLISTACTIVE=Yes&RULESACTIVE=No&WWWHOSTCHANGE=Yes"
              "&HOSTLISTINTERVAL=5&WWWINTERVAL=10&QUERYINTERVAL=3&HOST=web1&IP=10.0.0.7"
              "&UPDAYS=1&UPHOURS=1&UPMINUTES=1&UPSECONDS=1&APPVERSION=2.1"
              "&BOOTDATE=3/20/2002&BOOTTIME=2:03:22%20PM");
}

TEST(WebsiteFormTest, EveryFieldEvenWithoutANetworkInterface) {
    WebsiteFormValues v;  // nothing measured, no host text, no network
    const std::vector<std::string> expected = {"CPULOAD",
                                               "CPUPROCESS",
                                               "CPUTHREAD",
                                               "MEMUSED",
                                               "MEMPAGES",
                                               "MEMPAGEFILE",
                                               "DISKREAD",
                                               "DISKWRITE",
                                               "DISKTOTAL",
                                               "NETRECEIVE",
                                               "NETSEND",
                                               "NETTOTAL",
                                               "AVERAGEVALUES",
                                               "HOSTLISTACTIVE",
                                               "RULESACTIVE",
                                               "WWWHOSTCHANGE",
                                               "HOSTLISTINTERVAL",
                                               "WWWINTERVAL",
                                               "QUERYINTERVAL",
                                               "HOST",
                                               "IP",
                                               "UPDAYS",
                                               "UPHOURS",
                                               "UPMINUTES",
                                               "UPSECONDS",
                                               "APPVERSION",
                                               "BOOTDATE",
                                               "BOOTTIME"};
    const std::string form = buildWebsiteForm(v);
    EXPECT_EQ(fieldNames(form), expected);
    // The ampersands on both sides pin down the full name and the full value, so that "=0&" cannot
    // match a longer number. The form is printed when the search fails.
    EXPECT_NE(form.find("&NETRECEIVE=0&NETSEND=0&NETTOTAL=0&"), std::string::npos) << form;
}

TEST(WebsiteFormTest, AveragesTruncateAndTotalsAverageTheirSums) {
    WebsiteFormValues v = sample();
    // With this flag the numbers come from totals, each sum divided by count, and no longer from
    // current: CPULOAD turns from 42 into 100 / 3 = 33.
    v.averages = true;
    SampleTotals& t = v.host.totals;
    t.count = 3;
    t.sums.cpuLoad = 100;      // 33.3
    t.sums.memPagefile = -8;   // -2.7 truncates towards zero
    t.sums.diskReadRate = 4;   // 1.3 and
    t.sums.diskWriteRate = 4;  // 1.3, but the total 8 / 3 is 2
    // Each average is 2 / 3 = 0, yet the total is (2 + 2) / 3 = 1. The sums are added before the
    // division, so a total may exceed its two printed parts.
    t.sums.netReceive = 2;
    t.sums.netSend = 2;
    const std::string form = buildWebsiteForm(v);
    // CPULOAD is the first field, so it has no "&" in front to search for.
    EXPECT_NE(form.find("CPULOAD=33&"), std::string::npos) << form;
    EXPECT_NE(form.find("&MEMPAGEFILE=-2&"), std::string::npos) << form;
    EXPECT_NE(form.find("&DISKTOTAL=2&"), std::string::npos) << form;
    EXPECT_NE(form.find("&NETRECEIVE=0&NETSEND=0&NETTOTAL=1&"), std::string::npos) << form;
    EXPECT_NE(form.find("&AVERAGEVALUES=Yes&"), std::string::npos) << form;
}

TEST(WebsiteFormTest, NumbersAreTheSignedLow32Bits) {
    WebsiteFormValues v = sample();
    // Only the low 32 bits are printed, read as a signed number: 0x1'0000'0005 loses its top bit
    // and becomes 5, 0xFFFF'FFFF becomes -1, and 0xFFFF'FFFE becomes -2.
    v.host.current.memUsed = 0x1'0000'0005;
    v.host.current.cpuLoad = 0xFFFF'FFFF;
    v.wwwInterval = 0xFFFF'FFFE;
    const std::string form = buildWebsiteForm(v);
    EXPECT_NE(form.find("CPULOAD=-1&"), std::string::npos) << form;
    EXPECT_NE(form.find("&MEMUSED=5&"), std::string::npos) << form;
    EXPECT_NE(form.find("&WWWINTERVAL=-2&"), std::string::npos) << form;
}

TEST(WebsiteFormTest, GatheredFromTheSettings) {
    // The settings hold their switches as numbers, and gathering turns them into bools. Host list
    // activity is not set here, so the test also relies on its default being off.
    AppSettings settings;
    settings.statistics.averageActive = 1;
    settings.rules.rulesActive = 1;
    settings.www.hostChange = 0;
    settings.www.interval = 7;
    // Only the host part of sample() is passed on. Its hostChange and wwwInterval of 10 therefore
    // cannot reach the result, which has to show the settings' 0 and 7.
    const WebsiteFormValues v = gatherWebsiteForm(sample().host, settings);
    EXPECT_TRUE(v.averages);
    EXPECT_TRUE(v.rulesActive);
    EXPECT_FALSE(v.hostListActive);
    EXPECT_FALSE(v.hostChange);
    EXPECT_EQ(v.wwwInterval, 7U);
    EXPECT_EQ(v.host.hostName, "web1");
}

TEST(ScriptUrlTest, SplitAtTheFirstSlashWithAQuestionMarkAppended) {
    struct Case {
        const char* url;
        const char* hostPort;
        const char* path;
    };
    // The slash belongs to the path, and a port stays with the host. Without a slash both parts
    // are empty, even though "hostonly" looks like a host; with a leading slash just the host is
    // empty.
    const Case cases[] = {
        {"www.example.com/cgi-bin/script.pl", "www.example.com", "/cgi-bin/script.pl?"},
        {"host:8080/cgi-bin/x.pl", "host:8080", "/cgi-bin/x.pl?"},
        {"host/", "host", "/?"},
        {"/cgi-bin/x.pl", "", "/cgi-bin/x.pl?"},
        {"hostonly", "", ""},
    };
    for (const Case& c : cases) {
        const ScriptAddress a = splitScriptUrl(c.url);
        EXPECT_EQ(a.hostPort, c.hostPort) << c.url;
        EXPECT_EQ(a.path, c.path) << c.url;
    }
}

TEST(ScriptUrlTest, ThePagesTestOnTheLowerCasedText) {
    struct Case {
        const char* typed;
        bool valid;
    };
    // The refused texts each break a different rule: a scheme in front, even in capitals and
    // without slashes after it, a double slash, a question mark, and no slash at all. The question
    // mark is refused because splitScriptUrl appends its own.
    const Case cases[] = {
        {"www.example.com/cgi-bin/script.pl", true},
        {"host:8080/cgi-bin/x.pl", true},
        {"WWW.EXAMPLE.COM/CGI-BIN/SCRIPT.PL", true},
        {"http://www.example.com/cgi-bin/script.pl", false},
        {"HTTP:www.example.com/x", false},
        {"www.example.com//x", false},
        {"www.example.com/x.pl?a=1", false},
        {"www.example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scriptUrlValid(c.typed), c.valid) << c.typed;
    }
}

}  // namespace
}  // namespace velkaro
