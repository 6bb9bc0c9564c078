// Messages stamped with the current time.
#include "log/AutoTimedMessage.h"

#include <chrono>

namespace Korvel::Log {

AutoTimedMessage::AutoTimedMessage(Level level)
    : TimedMessage(level, std::chrono::system_clock::now()) {}

AutoTimedMessage::AutoTimedMessage(const std::string& text, Level level)
    : TimedMessage(text, level, std::chrono::system_clock::now()) {}

}  // namespace Korvel::Log
