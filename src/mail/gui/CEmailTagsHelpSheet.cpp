/*
 * Supplies the wording and the tag tables for the email help sheet and leaves the building and
 * showing of it to ui::TagsHelpSheet. The constructor passes both to the base class and adds
 * nothing of its own. The tables are text for the reader only: nothing here replaces a tag in a
 * message, so a row added here does not make a new tag work, and a tag renamed elsewhere has to be
 * renamed here by hand.
 */
#include "mail/gui/CEmailTagsHelpSheet.h"

#include "resources/ResourceIds.h"

namespace velkaro {
namespace {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays good for as long as a sheet may use it. Each page gives its dialog number, its caption,
// and pairs of a tag and its description.
const std::vector<ui::TagsHelpPage>& tagPages() {
    static const std::vector<ui::TagsHelpPage> pages = {
        {res::kEmailTagsHostPage,
         "Host",
         {{"#IP#", "IP address of current host"},
          {"#HOSTNAME#", "Hostname of current host"},
          {"#UPDAYS#", "Number of days current host has been up"},
          {"#UPHOURS#", "Number of hours current host has been up"},
          {"#UPMINUTES#", "Number of minutes current host has been up"},
          {"#UPSECONDS#", "Number of seconds current host has been up"},
          {"#BOOTDATE#", "The date current host was booted"},
          {"#BOOTTIME#", "The time current host was booted"}}},
        {res::kEmailTagsSettingsPage,
         "Settings",
         {{"#QUERYVAL#", "Interval in seconds between queries (1-60)"},
          {"#HOSTLISTVAL#", "Interval in minutes between hosts (1-60)"},
          {"#MEMORY#", "If memory has been as a condition (Yes/No)"},
          {"#DISK#", "If disk has been as a condition (Yes/No)"},
          {"#CPU#", "If CPU has been as a condition (Yes/No)"},
          {"#NETWORK#", "If network has been as a condition (Yes/No)"},
          {"#VISUAL#", "If visual notice has been set as action (Yes/No)"},
          {"#AUDIO#", "If audio playback has been set as action (Yes/No)"},
          {"#EMAIL#", "Email address if action set otherwise set to 'No'"},
          {"#RESNAME#", "The name of the triggered resource"},
          {"#RESTRIG#", "The trigger value for the triggered resource"},
          {"#RESCUR#", "The current value for the triggered resource"},
          {"#TOPPROCS#", "The five processes using most of the triggered resource"}}},
        {res::kEmailTagsResourcesPage,
         "Resources",
         {{"#MEMUSED#", "Current memory usage (MB)"},
          {"#MEMPAGES#", "Current pages/sec"},
          {"#MEMPAGEFILE#", "Current pagefile usage (%)"},
          {"#DISKREAD#", "Number of read requests (%)"},
          {"#DISKWRITE#", "Number of write requests (%)"},
          {"#DISKTOTAL#", "Total rate of bytes transferred (kB/sec)"},
          {"#CPULOAD#", "Current CPU usage (%)"},
          {"#CPUPROCESS#", "Current number of processes"},
          {"#CPUTHREAD#", "Current number of threads"},
          {"#NETRECEIVE#", "Rate of received bytes (kB/sec)"},
          {"#NETSEND#", "Rate of sent bytes (kB/sec)"},
          {"#NETTOTAL#", "Total rate of sent/received bytes (kB/sec)"}}},
    };
    return pages;
}

// The values are matched by position, so their order must follow the fields of ui::TagsHelpTexts.
// The introduction speaks of "some of the available tags", so the tables need not be complete.
ui::TagsHelpTexts helpTexts() {
    return {QStringLiteral("Email Tags Help"),
            QStringLiteral("Using Tags"),
            QStringLiteral("The tags you enter will be replaced by the name or value it "
                           "represents before it is added to your email. Below you can see some "
                           "of the available tags and what they represent."),
            res::kEmailTagsIntroduction,
            QStringLiteral("Available Tags"),
            res::kEmailTagsList};
}

}  // namespace

CEmailTagsHelpSheet::CEmailTagsHelpSheet(QWidget* owner)
    : ui::TagsHelpSheet(owner, helpTexts(), tagPages()) {}

}  // namespace velkaro
