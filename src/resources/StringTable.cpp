#include "resources/StringTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velkaro::res {
namespace {

using Entry = std::pair<int, std::string_view>;

// Sorted by number.
constexpr std::array kStrings = {
    Entry{1005, "Boottime of currently connected computer."},
    Entry{1007,
          "The amount of committed virtual memory (committed memory is physical memory for "
          "which space has been reserved on the disk paging file in case it needs to be "
          "written back to disk)."},
    Entry{1008,
          "The number of pages read from or written to disk to resolve hard page faults (hard "
          "page faults occur when a process requires code or data that is not in its working "
          "set or elsewhere in physical memory, and must be retrieved from disk). It's a "
          "primary indicator of the kinds of faults that cause system-wide delays."},
    Entry{1009,
          "The amount of the page file instance in use. The pagefile is used by running "
          "applications when there isn't enough RAM to have all applications loaded at the "
          "same time. This is a primary indicator of RAM availability."},
    Entry{1015,
          "The percentage of time that the processor is executing a non-idle thread.  It's a "
          "primary indicator of processor activity."},
    Entry{1016,
          "The number of processes running on the computer. Each process represents the "
          "running of a program."},
    Entry{1017,
          "The number of threads in the computer. A thread is the basic executable entity that "
          "can execute instructions in a processor."},
    Entry{1020,
          "The rate of bytes transferred from the disk during read operations. Also shows the "
          "percentage of elapsed time that the selected disk drive is busy servicing read "
          "requests."},
    Entry{1021,
          "The rate of bytes transferred to the disk during write operations. Also shows the "
          "percentage of elapsed time that the selected disk drive is busy servicing write "
          "requests."},
    Entry{1022,
          "The rate at which bytes are received on the interface, including framing "
          "characters."},
    Entry{1024, "The rate at which bytes are sent on the interface, including framing characters."},
    Entry{1026,
          "NetBIOS, Hostname or IP address to connect to\n\n"
          "1) FILESERVER\n2) build.office.example\n3) 192.168.1.20"},
    Entry{1029, "The CPU to query for the data in the [CPU] box below."},
    Entry{1031, "The network adapter to query for the data in the [Network] box below."},
    Entry{1032,
          "The total rate of bytes transferred to and from the disk during read and write "
          "operations."},
    Entry{1033, "The disk drive to query for the data in the [Disk] box below."},
    Entry{1039,
          "Retrieves information about the specified resource for all the processes on the "
          "computer and then displays the Top 10 processes using this resource the most."},
    Entry{1197,
          "The total rate at which bytes are sent and received on the interface, including "
          "framing characters."},
    Entry{1326, "Uptime of currently connected computer."},
    Entry{1327, "The Windows version installed on the currently connected host."},
    Entry{1328, "The date and time of installation of Windows on the currently connected host."},
    Entry{1329, "The date of the BIOS for the motherboard on the currently connected host."},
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
    Entry{57344, "Velkaro"},
    Entry{57678,
          "The 'Remote Registry Service' is not running on this machine!\n\nPlease start this "
          "service and try again."},
    Entry{57679, "This software requires a Windows NT based OS to run"},
    Entry{57680, "Current user has insufficient privilegies to run this software (%d, %d)"},
    Entry{57687, "Unable to load PDH.DLL"},
    Entry{57688, "Unable to access functions in PDH.DLL"},
};

static_assert(std::is_sorted(kStrings.begin(), kStrings.end(),
                             [](const Entry& a, const Entry& b) { return a.first < b.first; }));

}  // namespace

std::optional<std::string_view> stringResource(int id) {
    const auto* it = std::lower_bound(kStrings.begin(), kStrings.end(), id,
                                      [](const Entry& e, int value) { return e.first < value; });
    if (it == kStrings.end() || it->first != id) {
        return std::nullopt;
    }
    return it->second;
}

}  // namespace velkaro::res
