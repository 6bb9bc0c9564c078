// Small enumerations of the signal and command model shared by signals, commands and records.
#pragma once

#include <cstdint>

namespace Korvel::CS {

enum class CommandService : std::uint8_t {
    SELECT = 0,
    SELECT_WITH_VAL = 1,
    CANCEL = 2,
    OPERATE = 3,
    TERMINATION = 4,
    TIMED_OPERATE = 5,
    UNDEFINED = 6,
};

enum class CommandState : std::uint8_t {
    REQUEST = 0,
    POSITIVE_RESPONSE = 1,
    NEGATIVE_RESPONSE = 2,
    COMPLETE = 3,
    TIMEOUT = 4,
};

}  // namespace Korvel::CS
