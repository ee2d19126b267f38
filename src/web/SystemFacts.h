#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/perf/HostRegistry.h"
#include "web/FeedbackForm.h"

namespace velkaro {

// The feedback form's facts of this machine: its kernel release and distribution as the
// local source reads them, and the language of `locale`.
SystemFacts systemFactsFrom(const perf::HostFacts& host, std::string_view locale);

// The locale the environment names for messages: LC_ALL, LC_MESSAGES or LANG.
std::string environmentLocale();

// "6.1.0-18-amd64": version 6.1, build 0. Missing parts are 0.
void parseKernelRelease(std::string_view release, SystemFacts& facts);
// "en_US.UTF-8" gives 0x0409; a language named without its country ("de") the id of its
// main country; an unknown one, "C" and "POSIX" give 0.
std::uint16_t languageIdOf(std::string_view locale);

}  // namespace velkaro
