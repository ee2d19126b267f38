/*
 * Maps a number to a fixed English text, for use as a control's tooltip or as a message. The texts
 * and the table are constants built at compile time, so there is nothing to load, set up or
 * release. Wordings kept apart as named constants feed the table, the table is checked for order
 * while compiling, and the lookup then relies on that order for a binary search. An entry added
 * out of order therefore stops the build instead of making lookups miss. Code outside reaches the
 * texts only through the lookup, because the table and constants sit in an unnamed namespace.
 */
#include "resources/StringTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velkaro::res {
namespace {

using Entry = std::pair<int, std::string_view>;

// Texts that more than one control shows.
constexpr std::string_view kMemUsedText =
    "The amount of committed virtual memory (committed memory is physical memory for "
    "which space has been reserved on the disk paging file in case it needs to be "
    "written back to disk).";
// Entries 1008 and 2004 both take this text, so an edit here changes both. The compiler joins the
// quoted pieces with nothing in between, which is why each piece but the last ends in a space:
// without it "(hard " and "page faults" would run together on screen.
constexpr std::string_view kMemPagesText =
    "The number of pages read from or written to disk to resolve hard page faults (hard "
    "page faults occur when a process requires code or data that is not in its working "
    "set or elsewhere in physical memory, and must be retrieved from disk). It's a "
    "primary indicator of the kinds of faults that cause system-wide delays.";
// Used by entries 1009 and 2005. The three memory texts stand in the same order in both number
// blocks, 1007 to 1009 and 2003 to 2005, a distance of 996. The processor texts are 985 apart
// (1015 and 2000), so a number in one block can't be computed from the other, and each needs its
// own entry.
constexpr std::string_view kMemPagefileText =
    "The amount of the page file instance in use. The pagefile is used by running "
    "applications when there isn't enough RAM to have all applications loaded at the "
    "same time. This is a primary indicator of RAM availability.";
// Used by entries 1015 and 2000. The text is handed out exactly as written, including the two
// spaces after "thread.", since the lookup neither trims nor reformats anything.
constexpr std::string_view kCpuLoadText =
    "The percentage of time that the processor is executing a non-idle thread.  It's a "
    "primary indicator of processor activity.";
// Used by entries 1016 and 2001. It has to be constexpr and not merely const: the table is itself
// constexpr and reads this view in its initializer, which the compiler accepts only for a constant
// expression.
constexpr std::string_view kProcessesText =
    "The number of processes running on the computer. Each process represents the "
    "running of a program.";
// Used by entries 1017 and 2002. Sharing costs no second copy of the characters, because a
// string_view holds just a pointer and a length and both entries point at the same literal. Like
// the other shared texts it must be declared above the table that names it.
constexpr std::string_view kThreadsText =
    "The number of threads in the computer. A thread is the basic executable entity that "
    "can execute instructions in a processor.";
// Used by entries 1022 and 2009. Its wording runs parallel to the text for sent bytes and the one
// for the total, so a change to the remark on framing characters belongs in all three.
constexpr std::string_view kNetReceiveText =
    "The rate at which bytes are received on the interface, including framing "
    "characters.";
// Used by entries 1024 and 2010. The numbers in the table have gaps: 1023, between this entry and
// the one for received bytes, has none, so a lookup of 1023 stops at 1024, sees a different number
// and yields no text.
constexpr std::string_view kNetSendText =
    "The rate at which bytes are sent on the interface, including framing characters.";
// Used by entries 1032 and 2008. The separate read and write texts are not shared in this way,
// because they differ between the blocks: 1020 and 1021 describe a byte rate as well as the busy
// percentage, while 2006 and 2007 describe the percentage alone.
constexpr std::string_view kDiskTotalText =
    "The total rate of bytes transferred to and from the disk during read and write "
    "operations.";
// Used by entries 1197 and 2011. In the first block it stands far from the received and sent texts
// at 1022 and 1024, because an entry's place follows from its number and not from its subject.
constexpr std::string_view kNetTotalText =
    "The total rate at which bytes are sent and received on the interface, including "
    "framing characters.";
// Used by entries 1078 and 1177, both in the lower number block, whereas the shared texts above
// pair a lower number with one from 2000 on. It holds no placeholder, so the wording stays the
// same whatever the settings are, and the bandwidth figure itself is not part of it.
constexpr std::string_view kBandwidthText =
    "The current settings will require this bandwidth in order for data to be collected "
    "without any noticeable delays (assuming the remote computers are on the same LAN as you).";
// Taken by entry 2203. It tells the user that the start and end of a range share their first three
// number groups, which leaves at most 256 values for the last one. This is wording only: nothing
// in the table or the lookup checks a range.
constexpr std::string_view kRangeStartText =
    "Enter the starting IP address of the IP range. The computers must be on the same C-net "
    "(only the last number group in the IP address can be changed).";
// Taken by entry 2204. Apart from "ending" in place of "starting" it matches the text for the
// start of the range word for word, so a change to the stated limit has to be made in both to keep
// the two fields consistent.
constexpr std::string_view kRangeEndText =
    "Enter the ending IP address of the IP range. The computers must be on the same C-net "
    "(only the last number group in the IP address can be changed).";

// Sorted by number.
constexpr std::array kStrings = {
    Entry{1005, "Boottime of currently connected computer."},
    Entry{1007, kMemUsedText},
    Entry{1008, kMemPagesText},
    Entry{1009, kMemPagefileText},
    Entry{1015, kCpuLoadText},
    Entry{1016, kProcessesText},
    Entry{1017, kThreadsText},
    Entry{1020,
          "The rate of bytes transferred from the disk during read operations. Also shows the "
          "percentage of elapsed time that the selected disk drive is busy servicing read "
          "requests."},
    Entry{1021,
          "The rate of bytes transferred to the disk during write operations. Also shows the "
          "percentage of elapsed time that the selected disk drive is busy servicing write "
          "requests."},
    Entry{1022, kNetReceiveText},
    Entry{1024, kNetSendText},
    Entry{1026,
          "NetBIOS, Hostname or IP address to connect to\n\n"
          "1) FILESERVER\n2) build.office.example\n3) 192.168.1.20"},
    Entry{1029, "The CPU to query for the data in the [CPU] box below."},
    Entry{1031, "The network adapter to query for the data in the [Network] box below."},
    Entry{1032, kDiskTotalText},
    Entry{1033, "The disk drive to query for the data in the [Disk] box below."},
    Entry{1039,
          "Retrieves information about the specified resource for all the processes on the "
          "computer and then displays the Top 10 processes using this resource the most."},
    Entry{1069,
          "Determines how often data will be collected from the host (1-15). Increasing this "
          "number will decrease bandwidth requirements."},
    Entry{1078, kBandwidthText},
    Entry{1090, "Launch program iconized in the system tray every time you start the computer."},
    Entry{1116,
          "Show tooltip as online help for all controls (you're reading a tooltip right now)."},
    Entry{1117,
          "Activating the Top 10 list increases bandwidth requirements. If the computers you are "
          "connecting to are not on the same LAN this will make updates very slow."},
    Entry{1118,
          "By default all values are current values (snapshots). Checking this box will display "
          "average values in all fields except for the Top 10 list which will always show the "
          "current value."},
    Entry{1137,
          "Enables the fading to semi-transparency of windows when they are moved or clicked on."},
    Entry{1138,
          "Automatically connect to server every week and check if there are any new updates "
          "available."},
    Entry{1139,
          "If this option is unchecked your application will minimize itself to the system tray "
          "when you click the [X] button in the main dialog."},
    Entry{1177, kBandwidthText},
    Entry{1197, kNetTotalText},
    Entry{1209,
          "Use balloon tips in system tray to display problems. This feature is only available on "
          "Windows 2000 based system or later."},
    Entry{1217,
          "Allow for several instances of the program to be running at the same time. If this box "
          "is unchecked the running instance will be activated when you try to launch a second "
          "one."},
    Entry{1230,
          "Disabling the Top 10 list decreases bandwidth and CPU usage when the application is "
          "minimized."},
    Entry{1326, "Uptime of currently connected computer."},
    Entry{1327, "The Windows version installed on the currently connected host."},
    Entry{1328, "The date and time of installation of Windows on the currently connected host."},
    Entry{1329, "The date of the BIOS for the motherboard on the currently connected host."},
    Entry{2000, kCpuLoadText},
    Entry{2001, kProcessesText},
    Entry{2002, kThreadsText},
    Entry{2003, kMemUsedText},
    Entry{2004, kMemPagesText},
    Entry{2005, kMemPagefileText},
    Entry{2006,
          "The percentage of elapsed time that the selected disk drive is busy servicing read "
          "requests."},
    Entry{2007,
          "The percentage of elapsed time that the selected disk drive is busy servicing write "
          "requests."},
    Entry{2008, kDiskTotalText},
    Entry{2009, kNetReceiveText},
    Entry{2010, kNetSendText},
    Entry{2011, kNetTotalText},
    Entry{2020, "Activate the log file in order to track the history of events."},
    Entry{2021, "The events(s) to be logged (Ctrl-click to select more than one)."},
    Entry{2023,
          "Enter a file name for the log file. You can also drag a log file onto this window."},
    Entry{2024, "Browse for a log file."},
    Entry{2025, "Clear all entries in the log file."},
    Entry{2030,
          "Activate the report file to save statistical data at the specified interval. The data "
          "is saved in a TAB separated text file which can be imported into a database. The "
          "interval time is reset when the host changes."},
    Entry{2031,
          "By default all values saved are current values (snapshots). Checking this box will "
          "save average values instead."},
    Entry{2032, "Statistics will be written to the report file at this interval."},
    Entry{2034,
          "Enter a file name for the report file. You can also drag a report file onto this "
          "window."},
    Entry{2035, "Browse for a report file."},
    Entry{2036, "Clear all entries in the report file."},
    Entry{2100,
          "If a Windows 2000 balloon tip should be shown when indicating a triggered resource. "
          "This feature is only available on Windows 2000 based systems or later."},
    Entry{2101,
          "If a standard windows dialog box should be shown when indicating a triggered "
          "resource."},
    Entry{2102,
          "If an effect should be drawn in the top of the screen when indicating a triggered "
          "resource."},
    Entry{2103, "If icon in system tray should flash when indicating a triggered resource."},
    Entry{2104, "Specifies the duration of the effects (1-900)."},
    Entry{2110, "The first audio to play which should catch your attention."},
    Entry{2111,
          "The second audio to play which contains the name of the resource triggered. The "
          "[resource] field will be replaced by the name of the triggered resource"},
    Entry{2112,
          "The third audio to play which contains the IP of the machine where the trigger "
          "occured. The [IP] field will be replaced by the IP of the machine where the resource "
          "was triggered."},
    // Add Host dialog
    Entry{2202, "Enter the Hostname, IP address or NetBIOS name of the computer you want to add."},
    Entry{2203, kRangeStartText},
    Entry{2204, kRangeEndText},
    Entry{2205,
          "Connect to the host and perform a PDH test query to verify that the host is valid and "
          "that you have the proper privilegies. Information about the software and hardware "
          "installed for the host will also be retrieved."},
    Entry{2206, "Always show the IP address of all hosts in the host list."},
    // Host List dialog
    Entry{2220,
          "This will activate the round-robin of the list of hosts below. When this box is "
          "checked the first host in the list will be automatically connected to on program "
          "startup."},
    Entry{2221, "Left-click and drag the host up or down to move its position in the queue."},
    Entry{2222, "Click here to add a host or IP range."},
    Entry{2223, "Click here to edit the current selection."},
    Entry{2224, "Click here to delete the current selected host(s)."},
    Entry{2225,
          "The time to check each host before proceeding to the next host in the list (1-60)."},
    Entry{2226,
          "The Windows version installed on the selected host. If the selection is an IP range "
          "this information applies to the first host in the range."},
    Entry{2227,
          "The date and time of installation of Windows on the selected host. If the selection "
          "is an IP range this information applies to the first host in the range."},
    Entry{2228,
          "The date of the BIOS for the motherboard on the selected host. If the selection is an "
          "IP range this information applies to the first host in the range."},
    Entry{2229, "The CPU to query for the selected host."},
    Entry{2230, "The Disk to query for the selected host."},
    Entry{2231, "The Network adapter to query for the selected host."},
    // Rules dialog
    Entry{2240,
          "This will activate the rules in the list below. Action will be taken accordingly "
          "when conditions are met for the different rules."},
    Entry{2241, "The list of all rules."},
    Entry{2242, "Click here to add a rule."},
    Entry{2243, "Click here to edit the current selected rule."},
    Entry{2244, "Click here to delete the current selected rule(s)."},
    Entry{2245, "The rule has been set for this host or IP range."},
    Entry{2246, "The rule has been set to monitor these resources."},
    Entry{2247, "The rule has been set to perform these actions when resources are triggered."},
    Entry{2248,
          "The rule has been set to monitor triggered resources for this long time before "
          "executing actions."},
    Entry{2249, "The rule has been set to use these triggers."},
    // Add Rule dialog
    Entry{2260, "The name of this rule as it will appear in the rule list."},
    Entry{2261, "The resource(s) to monitor (Ctrl-click to select more than one)."},
    Entry{2262, "The host or IP range of computers that this rule applies to."},
    Entry{2263, "Override global triggers and specify a local trigger for this rule."},
    Entry{2264, "Click here to set the local triggers for this rule."},
    Entry{2265,
          "Specifies how long time a trigger should be exceeded before action is taken "
          "(1-3600)."},
    Entry{2266,
          "Indicate triggered resource by using visual notification. See 'Notification "
          "Settings...' under the 'Edit' menu for specific settings."},
    Entry{2267,
          "Use audio playback when resource is triggered. This will play a series of sampled "
          "audio files describing the situation. See 'Notification Settings...' under the "
          "'Edit' menu for specific settings."},
    Entry{2268,
          "Send email when a trigger is reached. See 'Notification Settings...' under the 'Edit' "
          "menu for specific settings."},
    Entry{2269, "Enter the email address to use."},
    Entry{2300, "The SMTP server to be used for email notification."},
    Entry{2301, "The SMTP port number (usually 25) for the SMTP server."},
    Entry{2302, "The name that will appear in the From: header in all outgoing email."},
    Entry{2303, "The email address that will appear in the From: header in all outgoing email."},
    Entry{2304, "Click here to edit the Subject and Body of the email."},
    Entry{2310,
          "How the connection to the SMTP server is protected. STARTTLS (usually port 587) must "
          "be offered by the server; TLS (usually port 465) encrypts from the first byte. Both "
          "check the server's certificate."},
    Entry{2311,
          "The user name for logging in to the SMTP server. Leave it empty to send without "
          "logging in."},
    Entry{2312,
          "The password for the user. It is kept in the desktop's keyring, or in the password "
          "file when one is named, never in the settings file. Leave it empty to keep the stored "
          "password."},
    Entry{2313, "Remove the stored password for this user and server."},
    Entry{2314, "Whether a password is stored for this user and server."},
    Entry{2315,
          "A file of certificate authorities (PEM) to trust for the SMTP server's certificate. "
          "Leave it empty to trust the system's authorities."},
    Entry{2316,
          "A file holding the password, which only you may read (mode 0600). Leave it empty to "
          "keep the password in the desktop's keyring; velkaro-cli on a server without one "
          "needs the file."},
    Entry{2320, "The subject of the outgoing email. This can be completely customized using tags."},
    Entry{2321, "The body of the outgoing email. This can be completely customized using tags."},
    Entry{2322, "Click here for a wizard that will guide you through the creation of the email."},
    Entry{2323,
          "Click here for an explanation on which tags are available. Using tags you can "
          "completely customize your message."},
    Entry{2400,
          "Check this box to post information about the current connected host to a "
          "CGI-script on a webserver."},
    Entry{2401,
          "Always post to webserver when host changes, even if the specified interval time "
          "has not been reached."},
    Entry{2402, "The delay between posts to the CGI-script on the webserver (1-60)."},
    Entry{2403,
          "Specifies the URL to call when posting data to the webserver. Only the script "
          "without any parameters should be supplied (www.example.com/cgi-bin/script.pl)"},
    Entry{2404,
          "Click here for an explanation on which tags that will be posted to the "
          "CGI-script."},
    // Alerts: recovery notices, the load in the tray, the History window
    Entry{2500,
          "This will give notice when the triggered resources of a rule have stayed at or "
          "below their triggers for the rule's exceed time. Rules with an email action send "
          "an email with the subject starting with 'Resolved: '."},
    Entry{2550,
          "Draw the tray icon as two small bars, the CPU load and the memory in use of the "
          "connected host, renewed with every update. A flashing notification still shows "
          "first."},
    Entry{2551, "The last 30 minutes of the connected host's values."},
    Entry{2552, "The host whose values are drawn; the history starts again with another host."},
    Entry{2553,
          "Each chart shows one value over the last 30 minutes. Dashed lines are the trigger "
          "values of the rules watching this host; red marks are the times a rule fired."},
    // Fleet window
    Entry{2601,
          "Every host in the list of hosts with its state and its latest values. Click a "
          "column's header to sort by it, and double-click a host to connect to it in the main "
          "window."},
    Entry{2602, "How many hosts are watched, and how many of them are in each state."},
    // Host List dialog, beyond the round-robin
    Entry{2610,
          "This will watch every host in the list below at the same time, each at the query "
          "interval, and check the rules for each of them. When this box is checked the "
          "watching starts on program startup. The Fleet window under Activities shows them "
          "all."},
    Entry{57344, "Velkaro"},
    Entry{57678,
          "The 'Remote Registry Service' is not running on this machine!\n\nPlease start this "
          "service and try again."},
    Entry{57679, "This software requires a Windows NT based OS to run"},
    Entry{57680, "Current user has insufficient privilegies to run this software (%d, %d)"},
    Entry{57687, "Unable to load PDH.DLL"},
    Entry{57688, "Unable to access functions in PDH.DLL"},
};

// The binary search in stringResource gives right answers only on a table ordered by number, so
// the order is proved at compile time and costs nothing at run time. Placing 1006 after 1007, for
// example, fails the build. Equal neighbours still count as sorted, so keeping numbers unique is
// up to whoever adds an entry: with two entries for one number, the lookup would return the first
// and the second would never be seen.
static_assert(std::is_sorted(kStrings.begin(), kStrings.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; }));

}  // namespace

// An unknown number is an ordinary result and gives an empty optional, which a caller can tell
// apart from an entry whose text is empty. The function reads only constants, so it needs no lock
// and no earlier call. The returned view points into a string literal, which lives as long as the
// program, so a caller may keep it without copying the characters.
std::optional<std::string_view> stringResource(int id) {
    // Finds the first entry whose number is not below id, in about eight comparisons for a table
    // of well over a hundred entries. For 1008 it passes 1005 and 1007 and stops at 1008; for 1006
    // it stops at 1007. The comparison takes the entry first and the plain number second, because
    // lower_bound calls it in that order. The pointer type relies on the array's iterators being
    // plain pointers, as they are in libstdc++.
    const auto* it = std::lower_bound(kStrings.begin(), kStrings.end(), id,
                                      [](const Entry& e, int value) { return e.first < value; });
    // The search gives a position, not a match, so both tests are needed. A number above the last
    // entry, such as 60000, yields the end position, which must not be dereferenced; that is why
    // this test comes first. A number in a gap, or one below 1005 including zero and negatives,
    // lands on the next higher entry and is turned away by the second test.
    if (it == kStrings.end() || it->first != id) {
        return std::nullopt;
    }
    // The text goes out as stored, with its line breaks and placeholders untouched. Entry 57680,
    // for instance, still contains two %d fields, so filling them in is left to the caller, and
    // changing their count or order here affects whoever formats that message.
    return it->second;
}

}  // namespace velkaro::res
