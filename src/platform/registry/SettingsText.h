#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry/RegistryTree.h"

namespace velkaro {

// The settings file is text in the form of a REGEDIT4 export:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Quorvane\Velkaro\Settings\General]
//   "BalloonTipsActive"=dword:00000001
//   "SmtpHost"="smtp.example.com"
//   "Big"=hex(b):00,10,00,00,00,00,00,00
//   "Raw"=hex:01,02,ff
//
// Strings escape backslash, double quote, line breaks and other control characters
// (\\ \" \n \r \t \xHH), and bytes that are not valid UTF-8 as \xHH, so that any byte
// string survives a round trip and the file stays valid UTF-8.

struct BadLine {
    std::size_t number = 0;  // 1-based
    std::string text;
    std::string reason;
};

struct ParsedSettings {
    RegistryKeys keys;
    std::vector<BadLine> badLines;
};

// Reads what can be read; every line that cannot be understood is listed, and values
// below a section header that cannot be understood are listed too. Never throws.
ParsedSettings parseSettingsText(std::string_view text);

std::string formatSettingsText(const RegistryKeys& keys);

// The text after "=" of a value line ("dword:0000000a", "\"text\"", "hex:01,02").
std::string formatValueData(const RegistryValue& value);

// A quoted, escaped string as it appears in the file.
std::string quoteSettingsString(std::string_view text);

}  // namespace velkaro
