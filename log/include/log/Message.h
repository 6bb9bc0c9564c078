// A log entry as loggers and writers see it: level, time stamp and text.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "log/Level.h"

namespace Korvel::Log {

// Used by one thread at a time; loggers that keep a message beyond a call keep a Clone().
class Message {
public:
    virtual ~Message() = default;

    virtual Level GetLevel() const = 0;
    virtual std::string GetString() const = 0;
    // Nanoseconds since the Unix epoch.
    virtual std::chrono::system_clock::time_point GetTime() const = 0;
    virtual std::unique_ptr<Message> Clone() const = 0;
};

}  // namespace Korvel::Log
