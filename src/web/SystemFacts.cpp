/*
 * Collects the machine's part of the feedback form: version numbers cut from the kernel release, a
 * language id looked up from the locale name, and the distribution's name. Data that is absent or
 * not recognised ends as 0 or an empty text, not as an error.
 */
#include "web/SystemFacts.h"

#include <array>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace velkaro {
namespace {

// Common languages and their ids; the first entry of a language is its main country.
constexpr std::array<std::pair<std::string_view, std::uint16_t>, 44> kLanguages = {{
    {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0c09}, {"en_CA", 0x1009}, {"en_NZ", 0x1409},
    {"en_IE", 0x1809}, {"de_DE", 0x0407}, {"de_CH", 0x0807}, {"de_AT", 0x0c07}, {"fr_FR", 0x040c},
    {"fr_BE", 0x080c}, {"fr_CA", 0x0c0c}, {"fr_CH", 0x100c}, {"es_ES", 0x0c0a}, {"es_MX", 0x080a},
    {"it_IT", 0x0410}, {"nl_NL", 0x0413}, {"nl_BE", 0x0813}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816},
    {"sv_SE", 0x041d}, {"da_DK", 0x0406}, {"nb_NO", 0x0414}, {"nn_NO", 0x0814}, {"fi_FI", 0x040b},
    {"is_IS", 0x040f}, {"pl_PL", 0x0415}, {"cs_CZ", 0x0405}, {"sk_SK", 0x041b}, {"hu_HU", 0x040e},
    {"sl_SI", 0x0424}, {"hr_HR", 0x041a}, {"ro_RO", 0x0418}, {"bg_BG", 0x0402}, {"ru_RU", 0x0419},
    {"uk_UA", 0x0422}, {"el_GR", 0x0408}, {"tr_TR", 0x041f}, {"he_IL", 0x040d}, {"ja_JP", 0x0411},
    {"ko_KR", 0x0412}, {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"th_TH", 0x041e},
}};

// Reads a number from the front of the text and removes it with one following dot, so that
// successive calls yield successive parts. Where no number can be read it returns 0 and leaves the
// text as it was.
int leadingNumber(std::string_view& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) {
        return 0;
    }
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
    }
    return value;
}

}  // namespace

// The three calls must stay in this order, as each consumes its part. "6.1.0-18-amd64" gives 6, 1
// and 0 and leaves "-18-amd64"; "5.15" gives 5, 15 and then 0 from the empty rest.
void parseKernelRelease(std::string_view release, SystemFacts& facts) {
    facts.majorVersion = leadingNumber(release);
    facts.minorVersion = leadingNumber(release);
    facts.build = leadingNumber(release);
}

std::uint16_t languageIdOf(std::string_view locale) {
    // Cuts off encoding and modifier: "de_DE@euro" becomes "de_DE". With neither, end is npos and
    // the whole name stays.
    const std::size_t end = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, end);
    for (const auto& [known, id] : kLanguages) {
        if (known == name) {
            return id;
        }
    }
    // Only a bare two-letter name falls back to the first entry of its language, so the table's
    // order matters: "en" finds en_US, 0x0409. A full name with an unlisted country, such as
    // "de_LU", gives 0.
    if (name.size() == 2) {
        for (const auto& [known, id] : kLanguages) {
            if (known.substr(0, 2) == name) {
                return id;
            }
        }
    }
    return 0;
}

SystemFacts systemFactsFrom(const perf::HostFacts& host, std::string_view locale) {
    SystemFacts facts;
    parseKernelRelease(host.kernelRelease.value_or(""), facts);
    facts.languageId = languageIdOf(locale);
    facts.additional = host.distribution.value_or("");
    return facts;
}

std::string environmentLocale() {
    // The order is the precedence: LC_ALL overrides the others and LANG is the last resort. A
    // variable set to an empty text counts as unset.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

}  // namespace velkaro
