/*
 * Produces the texts that describe a host: its uptime, its boot time and what its registry says
 * about version, installation and BIOS. Durations and instants are formatted from values passed
 * in, while readHostInformation opens two remote keys in turn and fills its result only after both
 * have been read.
 */
#include "monitor/HostInformation.h"

#include <fmt/format.h>

#include "base/RegistryKey.h"
#include "monitor/DateTexts.h"

namespace velkaro {

namespace {

std::string unit(std::int32_t n, const char* singular, const char* plural) {
    return fmt::format("{} {}", n, n == 1 ? singular : plural);
}

}  // namespace

std::string uptimeText(const UptimeParts& p) {
    return fmt::format("{}, {}, {}, {}", unit(p.days, "day", "days"),
                       unit(p.hours, "hour", "hours"), unit(p.minutes, "minute", "minutes"),
                       unit(p.seconds, "second", "seconds"));
}

BootTexts formBootTime(std::int64_t nowSeconds, const UptimeParts& uptime) {
    // With a clock at 1000000 and an uptime of 90061 seconds, the boot instant is 909939. Date and
    // time come from the same local breakdown, so they agree around midnight.
    const std::tm local = localTimeOf(nowSeconds - uptime.totalSeconds());
    return BootTexts{longDateText(local), timeOfDayText(local)};
}

int readHostInformation(RegistryStore& store, RemoteRegistry* remote, const std::string& machine,
                        HostRegistryTexts& texts) {
    std::string version;
    std::string build;
    std::string type;
    std::uint32_t installDate = 0;
    {
        RegistryKey key(store, remote);
        // openRemote reports failure as 0, the reverse of this function's own result, where 0 is
        // success.
        if (key.openRemote(RegistryRoot::LocalMachine,
                           "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", machine) == 0) {
            return -1;
        }
        // The defaults stand in for absent values, so a missing value does not fail the read.
        key.readString("CurrentVersion", version, "");
        key.readString("CurrentBuildNumber", build, "");
        key.readString("CurrentType", type, "");
        key.readDword("InstallDate", installDate, 0);
        key.close();
    }
    std::string biosDate;
    {
        RegistryKey key(store, remote);
        if (key.openRemote(RegistryRoot::LocalMachine, "HARDWARE\\DESCRIPTION\\System", machine) ==
            0) {
            return -1;
        }
        key.readString("SystemBiosDate", biosDate, "");
        key.close();
    }
    // Texts are written only from here on, past both early returns. Version "5.0", build "2195"
    // and type "Free" give "5.0.2195 (Free)".
    texts.windows = fmt::format("{}.{} ({})", version, build, type);
    // A host that does not know its installation date shows none, never 1 January 1970.
    texts.installed.clear();
    if (installDate != 0) {
        const std::tm installed = localTimeOf(installDate);
        texts.installed =
            fmt::format("{} ({})", shortDateText(installed), timeOfDayText(installed));
    }
    texts.bios = biosDateText(biosDate);
    return 0;
}

}  // namespace velkaro
