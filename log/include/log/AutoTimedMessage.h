// A message stamped with the current time when it is made: what every logging component builds.
#pragma once

#include <string>

#include "log/TimedMessage.h"

namespace Korvel::Log {

class AutoTimedMessage : public TimedMessage {
public:
    explicit AutoTimedMessage(Level level);
    AutoTimedMessage(const std::string& text, Level level);
};

}  // namespace Korvel::Log
