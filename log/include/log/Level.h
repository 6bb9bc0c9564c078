// Severity of a log message: a smaller value is more severe.
#pragma once

#include <cstdint>

namespace Korvel::Log {

// A writer added at level L receives the messages whose level value is at most L.
enum Level : int32_t {
    EMERGENCY = 1,
    ALERT = 2,
    CRITICAL = 3,
    ERROR = 4,
    WARNING = 5,
    NOTICE = 6,
    INFO = 7,
    DEBUG = 8,
};

// The letter a log line shows for the level: "TXACEWNID" indexed by value, '?' outside 0..8.
char LevelLetter(Level level);

}  // namespace Korvel::Log
