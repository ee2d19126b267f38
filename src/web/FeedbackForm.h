#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velkaro {

// What the feedback form tells of the machine it was sent from.
struct SystemFacts {
    std::string osType = "Linux";
    int majorVersion = 0;  // of the kernel release
    int minorVersion = 0;
    int build = 0;                 // the release's patch number
    std::uint16_t languageId = 0;  // the locale's language id, 0 when unknown
    std::string additional;        // the distribution's PRETTY_NAME
};

// The operator's part of the form, as typed and chosen.
struct FeedbackChoices {
    std::string about;
    std::string problem;
    std::string used;
    std::string email;
    std::string comment;  // lines end in LF or CR LF
};

// The comment as it is sent: escaped like the other texts, its line breaks kept as raw
// CR LF (a lone LF counts as a line break too).
std::string encodeComment(std::string_view comment);

// The form body, fields from app_name to comment in their order.
std::string buildFeedbackBody(const SystemFacts& facts, const FeedbackChoices& choices);

}  // namespace velkaro
