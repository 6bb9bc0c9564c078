#include "handlers/GuidValidation.h"

#include <array>
#include <cstring>

namespace Korvel::Config {

namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

// A fixed-shape scan instead of a regular expression: the same texts match, and reading large
// files stays cheap because every definition may carry a GUID.
bool GuidValidation(const char* text) {
    static constexpr std::array<std::size_t, 4> hyphens = {8, 13, 18, 23};
    static constexpr std::size_t length = 36;
    if (std::strlen(text) != length) {
        return false;
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (next < hyphens.size() && i == hyphens[next]) {
            if (text[i] != '-') {
                return false;
            }
            ++next;
        } else if (!IsHexDigit(text[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace Korvel::Config
