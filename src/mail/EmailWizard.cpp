/*
 * Builds subject and body templates from the boxes ticked in a wizard, driven by constant tables
 * of pages, groups and boxes. For each page with choices, composeWizardTemplate has pageFragments
 * collect the subject texts and groupBody the body texts, then joins the pages and trims the end.
 * Ticks are a flat list per page, matched to boxes by position, so the order of groups and boxes
 * in the tables decides which tick belongs to which text.
 */
#include "mail/EmailWizard.h"

namespace velkaro::mail {

namespace {

// Host: the subject's two boxes, then the uptime and boot lines.
constexpr WizardBox kHostSubject[] = {
    {"Hostname of current host", "#HOSTNAME#  ", ""},
    {"IP address of current host", "#IP#  ", ""},
};
// Each body ends in ", " because groupBody cuts exactly two characters from the end of a oneLine
// group; another ending would lose part of its text.
constexpr WizardBox kUptime[] = {
    {"Days current host has been up", "", "#UPDAYS# days, "},
    {"Hours current host has been up", "", "#UPHOURS# hours, "},
    {"Minutes current host has been up", "", "#UPMINUTES# minutes, "},
    {"Seconds current host has been up", "", "#UPSECONDS# seconds, "},
};
constexpr WizardBox kBoot[] = {
    {"Date current host was booted", "", "#BOOTDATE#, "},
    {"Time current host was booted", "", "#BOOTTIME#, "},
};
// The boxes of the first group have no body text, so it adds only to the subject. The two headings
// are padded to the same width, which lines up the uptime and boot lines.
constexpr WizardGroup kHostGroups[] = {
    {"Subject", "", kHostSubject, false},
    {"Uptime", "Uptime: ", kUptime, true},
    {"Boot", "  Boot: ", kBoot, true},
};

// These bodies end their own lines, so the group is not oneLine. The leading blanks line up the
// colons within the group.
constexpr WizardBox kSettings[] = {
    {"Interval in minutes between hosts (1-60)", "", "Hostlist Interval: #HOSTLISTVAL#\r\n"},
    {"Interval in seconds between queries (1-60)", "", "   Query Interval: #QUERYVAL#\r\n"},
};
constexpr WizardBox kConditions[] = {
    {"If memory has been set as a condition (Yes/No)", "", " Memory: #MEMORY#\r\n"},
    {"If disk has been set as a condition (Yes/No)", "", "   Disk: #DISK#\r\n"},
    {"If CPU has been set as a condition (Yes/No)", "", "    CPU: #CPU#\r\n"},
    {"If network has been set as a condition (Yes/No)", "", "Network: #NETWORK#\r\n"},
};
constexpr WizardBox kActions[] = {
    {"If visual notice has been set as action (Yes/No)", "", "Visual Notice: #VISUAL#\r\n"},
    {"If audio notice has been set as action (Yes/No)", "", " Audio Notice: #AUDIO#\r\n"},
    {"Email address for email notice (Yes/No)", "", " Email Notice: #EMAIL#\r\n"},
};
constexpr WizardBox kTriggered[] = {
    {"The name of the resource triggered", "#RESNAME#  ", "Resource Name: #RESNAME#\r\n"},
    {"The trigger value for the triggered resource", "", "Trigger Value: #RESTRIG#\r\n"},
    {"The current value for the triggered resource", "", "Current Value: #RESCUR#\r\n"},
};
constexpr WizardGroup kSettingsGroups[] = {
    {"Settings", "SETTINGS\r\n", kSettings, false},
    {"Conditions", "CONDITIONS\r\n", kConditions, false},
    {"Actions", "ACTIONS\r\n", kActions, false},
    {"Triggered Resource", "TRIGGERED RESOURCE\r\n", kTriggered, false},
};

// Names in this and the next three tables are padded to 15 characters, so that the colons line up
// across the whole page.
constexpr WizardBox kMemory[] = {
    {"Current memory usage in MB", "", "    Memory Used: #MEMUSED# MB\r\n"},
    {"Current pages/sec", "", "   Memory Pages: #MEMPAGES# per sec\r\n"},
    {"Current usage of pagefile in %", "", "Memory Pagefile: #MEMPAGEFILE# %\r\n"},
};
constexpr WizardBox kDisk[] = {
    {"Number if read requests in %", "", "      Disk Read: #DISKREAD# %\r\n"},
    {"Number if write requests in %", "", "     Disk Write: #DISKWRITE# %\r\n"},
    {"Total rate of bytes transferred in MB", "", "     Disk Total: #DISKTOTAL# kB/sec\r\n"},
};
constexpr WizardBox kCpu[] = {
    {"Current CPU usage in %", "", "       CPU Load: #CPULOAD# %\r\n"},
    {"Current number of processes", "", "  CPU Processes: #CPUPROCESS#\r\n"},
    {"Current number of threads", "", "    CPU Threads: #CPUTHREAD#\r\n"},
};
constexpr WizardBox kNetwork[] = {
    {"Rate of received bytes in kB/sec", "", "Network Receive: #NETRECEIVE# kB/sec\r\n"},
    {"Rate of sent bytes in kB/sec", "", "   Network Send: #NETSEND# kB/sec\r\n"},
    {"Total rate of sent/received bytes in kB/sec", "", "  Network Total: #NETTOTAL# kB/sec\r\n"},
};
constexpr WizardGroup kResourcesGroups[] = {
    {"Memory", "", kMemory, false},
    {"Disk", "", kDisk, false},
    {"CPU", "", kCpu, false},
    {"Network", "", kNetwork, false},
};

// The order is fixed by position: composeWizardTemplate pairs entry p with choices[p].
constexpr WizardPage kPages[kWizardPageCount] = {
    {"Host", kHostGroups, true},
    {"Settings", kSettingsGroups, false},
    {"Resources", kResourcesGroups, false},
};

constexpr std::string_view kLineEnd = "\r\n";

// The group's body, or nothing when no ticked box of it has a body text. `first` is the
// index of the group's first box among the page's ticks.
std::string groupBody(const WizardGroup& group, const WizardTicks& ticks, std::size_t first) {
    std::string texts;
    for (std::size_t i = 0; i < group.boxes.size(); ++i) {
        const std::size_t at = first + i;
        // A tick list shorter than the page counts as unticked for the remaining boxes.
        if (at < ticks.size() && ticks[at]) {
            texts += group.boxes[i].body;
        }
    }
    // The heading appears only together with at least one text under it.
    if (texts.empty()) {
        return {};
    }
    // With days and hours ticked, texts is "#UPDAYS# days, #UPHOURS# hours, "; the cut and the
    // heading give "Uptime: #UPDAYS# days, #UPHOURS# hours" and a line end. In other groups the
    // texts already end their lines, so the line end added below leaves an empty line after the
    // group.
    if (group.oneLine) {
        texts.resize(texts.size() >= 2 ? texts.size() - 2 : 0);  // the last ", "
    }
    return std::string(group.heading) + texts + std::string(kLineEnd);
}

}  // namespace

std::span<const WizardPage> wizardPages() {
    return kPages;
}

std::size_t boxCount(const WizardPage& page) {
    std::size_t count = 0;
    for (const WizardGroup& g : page.groups) {
        count += g.boxes.size();
    }
    return count;
}

EmailTemplates pageFragments(const WizardPage& page, const WizardTicks& ticks) {
    EmailTemplates out;
    std::size_t first = 0;
    for (const WizardGroup& group : page.groups) {
        for (std::size_t i = 0; i < group.boxes.size(); ++i) {
            if (first + i < ticks.size() && ticks[first + i]) {
                out.subject += group.boxes[i].subject;
            }
        }
        out.body += groupBody(group, ticks, first);
        // Moves on by the full group size, ticked or not. On the Host page with groups of 2, 4 and
        // 2 boxes, first is 0, 2 and then 6.
        first += group.boxes.size();
    }
    if (page.lineEndAfterGroups && !out.body.empty()) {
        out.body += kLineEnd;
    }
    return out;
}

EmailTemplates composeWizardTemplate(const WizardChoices& choices) {
    EmailTemplates joined;
    for (std::size_t p = 0; p < kWizardPageCount; ++p) {
        if (!choices[p]) {
            continue;
        }
        const EmailTemplates part = pageFragments(kPages[p], *choices[p]);
        joined.subject += part.subject;
        joined.body += part.body;
    }
    // Trimming waits until the pages are joined, so the empty lines between them stay and only the
    // end is cut.
    return {withoutTrailingSpace(std::move(joined.subject)),
            withoutTrailingSpace(std::move(joined.body))};
}

std::string withoutTrailingSpace(std::string text) {
    const std::size_t keep = text.find_last_not_of(" \t\r\n");
    // For "#IP#  " keep is 3 and four characters remain; text made up only of blanks and line ends
    // gives npos and becomes empty.
    text.resize(keep == std::string::npos ? 0 : keep + 1);
    return text;
}

}  // namespace velkaro::mail
