#pragma once

#include <string>
#include <vector>

namespace velkaro {

// The version file of the maker's server: line 1 the address of the download page, then
// text in which a line "$VERSION" marks the next line. The line after the first marker
// met before any text is the latest version; every line but the markers is history.
struct VersionFile {
    std::string address;
    bool hasVersion = false;  // a version line was found
    std::string version;
    std::string history;  // joined by CR LF
};
VersionFile readVersionFile(const std::vector<std::string>& lines);

// Whether the version file tells of a newer program than this one. A file without a
// version line (an empty reply, a portal's page) tells of none.
bool updateAvailable(const VersionFile& file);

// The message file: line 1 a link's text ("N/A" for none), line 2 its target, the rest
// the message, joined by CR LF.
struct MessageFile {
    std::string linkText;
    std::string linkTarget;
    std::string message;

    // An empty file has no link either.
    [[nodiscard]] bool hasLink() const {
        return linkText != "N/A" && !(linkText.empty() && linkTarget.empty());
    }
};
MessageFile readMessageFile(const std::vector<std::string>& lines);

// A target taken from a downloaded file is opened only when it is a web address.
bool isWebAddress(const std::string& target);

}  // namespace velkaro
