#pragma once

#include <string>

namespace velkaro::uuid {

// A random (version 4) UUID from the operating system's random source, in its string
// form: 36 characters, lower-case hexadecimal groups of 8-4-4-4-12 joined by "-".
// Safe to call from several threads at once.
std::string generate();

}  // namespace velkaro::uuid
