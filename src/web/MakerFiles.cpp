/*
 * Turns the already split lines of the two downloaded files into structs and holds the tests made
 * on their content. Lines that are missing leave their fields at the defaults.
 */
#include "web/MakerFiles.h"

#include "base/RegistryLayout.h"
#include "platform/text/NoCase.h"

namespace velkaro {
namespace {

void appendLine(std::string& text, const std::string& line, bool first) {
    if (!first) {
        text += "\r\n";
    }
    text += line;
}

}  // namespace

VersionFile readVersionFile(const std::vector<std::string>& lines) {
    VersionFile file;
    if (lines.empty()) {
        return file;
    }
    file.address = lines.front();
    std::size_t collected = 0;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i] == "$VERSION") {
            // Steps onto the line after the marker, which is then taken as text whatever it holds.
            // The lines "$VERSION", "2.0", "Fixes" after the address give version "2.0" and
            // history "2.0", CR LF, "Fixes".
            if (++i == lines.size()) {
                break;  // a marker with nothing after it
            }
            if (collected == 0) {
                file.hasVersion = true;
                file.version = lines[i];
            }
        }
        // Lines are counted instead of testing history for emptiness, so an empty first line still
        // gets its separator.
        appendLine(file.history, lines[i], collected++ == 0);
    }
    return file;
}

bool updateAvailable(const VersionFile& file) {
    return file.hasVersion && file.version != registry::kProgramVersion;
}

MessageFile readMessageFile(const std::vector<std::string>& lines) {
    MessageFile file;
    if (!lines.empty()) {
        file.linkText = lines[0];
    }
    if (lines.size() > 1) {
        file.linkTarget = lines[1];
    }
    for (std::size_t i = 2; i < lines.size(); ++i) {
        appendLine(file.message, lines[i], i == 2);
    }
    return file;
}

bool isWebAddress(const std::string& target) {
    return startsWithNoCase(target, "http://") || startsWithNoCase(target, "https://");
}

}  // namespace velkaro
