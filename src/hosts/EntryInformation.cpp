/*
 * Turns the stored details of a host entry into texts for display.
 */
#include "hosts/EntryInformation.h"

#include "monitor/DateTexts.h"
#include "records/MessageFormat.h"

namespace velkaro {

EntryInformationTexts entryInformation(const HostEntry& entry) {
    EntryInformationTexts texts;
    texts.windows = entry.windows;
    // Without this test an unknown time would show as a date around the start of 1970.
    if (entry.installed != 0) {
        const std::tm local = localTimeOf(entry.installed);
        texts.installed = formatMessage("%s (%s)", {shortDateText(local), timeOfDayText(local)});
    }
    texts.bios = biosDateText(entry.bios);
    return texts;
}

}  // namespace velkaro
