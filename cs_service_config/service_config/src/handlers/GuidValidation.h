// Check of the GUID texts that signals, commands and channels may carry.
#pragma once

#include <string>

namespace Korvel::Config {

// True when the text, up to its first NUL, is exactly 8-4-4-4-12 hexadecimal digits joined by
// hyphens, digits of either case; braces, blanks or any other character make it false.
bool GuidValidation(const char* guid);
inline bool GuidValidation(const std::string& guid) { return GuidValidation(guid.c_str()); }

}  // namespace Korvel::Config
