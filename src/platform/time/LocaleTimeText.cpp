/*
 * Formats dates and times with the patterns of the user's LC_TIME locale, through functions that
 * take the locale as an argument. Should no locale object be had at all, the fixed patterns passed
 * in are used with plain strftime().
 */
#include "platform/time/LocaleTimeText.h"

#include <langinfo.h>
#include <locale.h>

#include <array>

namespace velkaro {
namespace {

// The operator's time locale, made once; the process-wide locale is never changed.
locale_t operatorTimeLocale() {
    // Initialised on the first call, safely across threads, and kept until the program ends. An
    // environment naming an unknown locale falls back to "C".
    static const locale_t locale = [] {
        locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        if (l == static_cast<locale_t>(nullptr)) {
            l = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
        }
        return l;
    }();
    return locale;
}

std::string formatted(const std::tm& t, nl_item item, const char* fallback) {
    const locale_t locale = operatorTimeLocale();
    const char* format =
        locale != static_cast<locale_t>(nullptr) ? nl_langinfo_l(item, locale) : fallback;
    if (format == nullptr || *format == '\0') {
        format = fallback;
    }
    std::array<char, 100> buffer{};
    const std::size_t n = locale != static_cast<locale_t>(nullptr)
                              ? strftime_l(buffer.data(), buffer.size(), format, &t, locale)
                              : std::strftime(buffer.data(), buffer.size(), format, &t);
    // The length is 0 when the text does not fit the buffer, which gives an empty string.
    return std::string(buffer.data(), n);
}

}  // namespace

std::string localeDateText(const std::tm& local) {
    return formatted(local, D_FMT, "%m/%d/%y");
}

std::string localeTimeText(const std::tm& local) {
    return formatted(local, T_FMT, "%H:%M:%S");
}

}  // namespace velkaro
