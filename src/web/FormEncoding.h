#pragma once

#include <string>
#include <string_view>

namespace velkaro {

// The escaping of texts that travel in a form body: letters, digits, the marks
// - _ . ! ~ * ' ( ) and the address characters ; / ? : @ $ , stay as they are; every
// other byte, the blank and "%" among them, becomes "%" and two upper-case hexadecimal
// digits. The characters that separate and join form fields (& = +) are escaped too, so
// a text holding them arrives as one field.
std::string encodeFormText(std::string_view text);

}  // namespace velkaro
