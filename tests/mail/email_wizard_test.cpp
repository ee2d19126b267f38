// The Email Message Wizard's composition: ticked boxes in, subject and body out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "mail/EmailWizard.h"

namespace velkaro::mail {
namespace {

// The values serve as indexes into wizardPages(), so their order has to match the order of the
// pages there. The lists given to composeWizardTemplate below follow the same order.
enum Page { Host, Settings, Resources };

const WizardPage& page(Page p) {
    return wizardPages()[p];
}

// One tick for every box of the page; taking the length from boxCount keeps the list in step when
// a page gains or loses a box.
WizardTicks allTicked(Page p) {
    return WizardTicks(boxCount(page(p)), true);
}

// Only the boxes with these labels ticked.
WizardTicks onlyTicked(Page p, std::initializer_list<std::string_view> labels) {
    // Ticks form one flat list across the page, group after group, so a box is known by its
    // position alone. A label that matches no box ticks nothing and raises no error; a mistyped
    // one shows up as text missing from the result.
    WizardTicks ticks;
    for (const WizardGroup& g : page(p).groups) {
        for (const WizardBox& b : g.boxes) {
            ticks.push_back(std::find(labels.begin(), labels.end(), b.label) != labels.end());
        }
    }
    return ticks;
}

// Leading blanks are part of the expected text: they line up the colons of a block. The empty line
// at the end separates this page from the next one.
constexpr const char* kHostBody =
    "Uptime: #UPDAYS# days, #UPHOURS# hours, #UPMINUTES# minutes, #UPSECONDS# seconds\r\n"
    "  Boot: #BOOTDATE#, #BOOTTIME#\r\n"
    "\r\n";
constexpr const char* kSettingsBody =
    "SETTINGS\r\n"
    "Hostlist Interval: #HOSTLISTVAL#\r\n"
    "   Query Interval: #QUERYVAL#\r\n"
    "\r\n"
    "CONDITIONS\r\n"
    " Memory: #MEMORY#\r\n"
    "   Disk: #DISK#\r\n"
    "    CPU: #CPU#\r\n"
    "Network: #NETWORK#\r\n"
    "\r\n"
    "ACTIONS\r\n"
    "Visual Notice: #VISUAL#\r\n"
    " Audio Notice: #AUDIO#\r\n"
    " Email Notice: #EMAIL#\r\n"
    "\r\n"
    "TRIGGERED RESOURCE\r\n"
    "Resource Name: #RESNAME#\r\n"
    "Trigger Value: #RESTRIG#\r\n"
    "Current Value: #RESCUR#\r\n"
    "\r\n";
// Unlike the settings page, these blocks have no headings; an empty line alone divides them.
constexpr const char* kResourcesBody =
    "    Memory Used: #MEMUSED# MB\r\n"
    "   Memory Pages: #MEMPAGES# per sec\r\n"
    "Memory Pagefile: #MEMPAGEFILE# %\r\n"
    "\r\n"
    "      Disk Read: #DISKREAD# %\r\n"
    "     Disk Write: #DISKWRITE# %\r\n"
    "     Disk Total: #DISKTOTAL# kB/sec\r\n"
    "\r\n"
    "       CPU Load: #CPULOAD# %\r\n"
    "  CPU Processes: #CPUPROCESS#\r\n"
    "    CPU Threads: #CPUTHREAD#\r\n"
    "\r\n"
    "Network Receive: #NETRECEIVE# kB/sec\r\n"
    "   Network Send: #NETSEND# kB/sec\r\n"
    "  Network Total: #NETTOTAL# kB/sec\r\n"
    "\r\n";

TEST(EmailWizardTest, EveryBoxOfEveryPageGivesTheWholeTemplateTrimmed) {
    const EmailTemplates made =
        composeWizardTemplate({allTicked(Host), allTicked(Settings), allTicked(Resources)});
    EXPECT_EQ(made.subject, "#HOSTNAME#  #IP#  #RESNAME#");
    // The last page ends in two CR LF pairs, four characters, which the composition trims. The
    // empty lines between the pages stay, as does the indentation at the start of a page.
    const std::string whole = std::string(kHostBody) + kSettingsBody + kResourcesBody;
    EXPECT_EQ(made.body, whole.substr(0, whole.size() - 4));  // the last two line ends
    EXPECT_EQ(made.body.rfind("  Network Total: #NETTOTAL# kB/sec"),
              made.body.size() - std::string("  Network Total: #NETTOTAL# kB/sec").size());
}

// Fragments still carry their separators, two blanks after each subject field and an empty line
// after each body block, because another page may follow. Trimming belongs to
// composeWizardTemplate, after the pages are joined.
TEST(EmailWizardTest, EachPagesFragmentsBeforeTrimming) {
    struct Case {
        Page page;
        const char* subject;
        const char* body;
    };
    const Case cases[] = {{Host, "#HOSTNAME#  #IP#  ", kHostBody},
                          {Settings, "#RESNAME#  ", kSettingsBody},
                          {Resources, "", kResourcesBody}};
    for (const Case& c : cases) {
        const EmailTemplates part = pageFragments(page(c.page), allTicked(c.page));
        EXPECT_EQ(part.subject, c.subject) << page(c.page).caption;
        EXPECT_EQ(part.body, c.body) << page(c.page).caption;
    }
}

TEST(EmailWizardTest, GroupsWriteOnlyTheirTickedLines) {
    struct Case {
        const char* what;
        Page page;
        std::initializer_list<std::string_view> ticked;
        const char* subject;
        const char* body;
    };
    // A line's label appears once with whatever parts are ticked: seconds alone give "Uptime:
    // #UPSECONDS# seconds", without a leading comma. A group with no ticked line adds neither
    // heading nor empty line. In the two-group case the labels are given in reverse, yet memory
    // comes before threads, since the page sets the order.
    const Case cases[] = {
        {"only seconds of the uptime",
         Host,
         {"Seconds current host has been up"},
         "",
         "Uptime: #UPSECONDS# seconds\r\n\r\n"},
        {"only the boot time",
         Host,
         {"Time current host was booted"},
         "",
         "  Boot: #BOOTTIME#\r\n\r\n"},
        {"only the IP address: no body, no blank line",
         Host,
         {"IP address of current host"},
         "#IP#  ",
         ""},
        {"only the current value",
         Settings,
         {"The current value for the triggered resource"},
         "",
         "TRIGGERED RESOURCE\r\nCurrent Value: #RESCUR#\r\n\r\n"},
        {"the resource name is also the subject",
         Settings,
         {"The name of the resource triggered"},
         "#RESNAME#  ",
         "TRIGGERED RESOURCE\r\nResource Name: #RESNAME#\r\n\r\n"},
        {"two groups keep their order",
         Resources,
         {"Current number of threads", "Current memory usage in MB"},
         "",
         "    Memory Used: #MEMUSED# MB\r\n\r\n    CPU Threads: #CPUTHREAD#\r\n\r\n"},
        {"nothing ticked", Settings, {}, "", ""},
    };
    for (const Case& c : cases) {
        const EmailTemplates part = pageFragments(page(c.page), onlyTicked(c.page, c.ticked));
        EXPECT_EQ(part.subject, c.subject) << c.what;
        EXPECT_EQ(part.body, c.body) << c.what;
    }
}

TEST(EmailWizardTest, PagesNeverShownAddNothing) {
    // An empty tick list stands for a page that was never shown.
    const EmailTemplates hostOnly = composeWizardTemplate({allTicked(Host), {}, {}});
    EXPECT_EQ(hostOnly.subject, "#HOSTNAME#  #IP#");
    EXPECT_EQ(hostOnly.body,
              "Uptime: #UPDAYS# days, #UPHOURS# hours, #UPMINUTES# minutes, #UPSECONDS# seconds\r\n"
              "  Boot: #BOOTDATE#, #BOOTTIME#");
    const EmailTemplates none = composeWizardTemplate({});
    EXPECT_EQ(none.subject, "");
    EXPECT_EQ(none.body, "");
    // A page shown with its boxes unticked is the same as one never shown.
    const EmailTemplates unticked =
        composeWizardTemplate({WizardTicks(boxCount(page(Host)), false), {}, allTicked(Resources)});
    // The resources page has no subject fields, so the subject stays empty although its body is
    // written in full.
    EXPECT_EQ(unticked.subject, "");
    EXPECT_EQ(unticked.body,
              std::string(kResourcesBody).substr(0, std::strlen(kResourcesBody) - 4));
}

TEST(EmailWizardTest, TrimmingTakesBlanksTabsAndLineEndsAtTheEndOnly) {
    // Blanks at the start and inside must survive, because the body templates align their labels
    // with them.
    EXPECT_EQ(withoutTrailingSpace(" a  b \t\r\n \r\n"), " a  b");
    EXPECT_EQ(withoutTrailingSpace(" \t\r\n"), "");
    EXPECT_EQ(withoutTrailingSpace(""), "");
    EXPECT_EQ(withoutTrailingSpace("x."), "x.");
}

}  // namespace
}  // namespace velkaro::mail
