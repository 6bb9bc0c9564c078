// The syslog facility a syslog writer logs under.
#pragma once

#include <cstdint>

namespace Korvel::Log {

// Any other value opens the log with facility 0.
enum Facility : int32_t {
    LOCAL0 = 0,
    LOCAL1 = 1,
    LOCAL2 = 2,
    LOCAL3 = 3,
    LOCAL4 = 4,
    LOCAL5 = 5,
    LOCAL6 = 6,
    LOCAL7 = 7,
    USER = 8,
};

}  // namespace Korvel::Log
