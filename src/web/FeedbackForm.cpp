/*
 * Builds the body of the feedback form from the machine's facts and the operator's choices. The
 * operator's texts pass through encodeFormText, the comment by way of encodeComment, which carries
 * line breaks past the escaping as a mark.
 */
#include "web/FeedbackForm.h"

#include <fmt/format.h>

#include <cstdio>

#include "base/RegistryLayout.h"
#include "web/FormEncoding.h"

namespace velkaro {
namespace {

constexpr std::string_view kBreakMark = "@$";

std::string replaceAll(std::string text, std::string_view what, std::string_view with) {
    // The search resumes behind the inserted text, so a replacement that contained the searched
    // text would not be replaced again.
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// "%#06x": 0x0409; zero has no prefix and prints as 000000.
std::string languageText(std::uint16_t id) {
    char text[16] = {};
    std::snprintf(text, sizeof text, "%#06x", static_cast<unsigned>(id));
    return text;
}

}  // namespace

std::string encodeComment(std::string_view comment) {
    // CR LF goes first: replacing LF first would leave each CR behind to be escaped as %0D.
    // "a\r\nb" becomes "a@$b", then "a\r\nb" again.
    std::string marked = replaceAll(std::string(comment), "\r\n", kBreakMark);
    marked = replaceAll(std::move(marked), "\n", kBreakMark);
    // The mark's two characters pass the escaping unchanged.
    return replaceAll(encodeFormText(marked), kBreakMark, "\r\n");
}

std::string buildFeedbackBody(const SystemFacts& facts, const FeedbackChoices& choices) {
    return fmt::format(
        "app_name=Velkaro&app_version={}&ostype={}&version={}.{}&build={}&langid={}"
        "&additional={}&about={}&problem={}&used={}&email={}&comment={}",
        registry::kProgramVersion, facts.osType, facts.majorVersion, facts.minorVersion,
        facts.build, languageText(facts.languageId), facts.additional,
        encodeFormText(choices.about), encodeFormText(choices.problem),
        encodeFormText(choices.used), encodeFormText(choices.email),
        encodeComment(choices.comment));
}

}  // namespace velkaro
