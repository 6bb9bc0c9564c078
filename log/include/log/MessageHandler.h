// A log writer: turns one message into output somewhere.
#pragma once

#include <string>

#include "log/Message.h"

namespace Korvel::Log {

// Writers take no lock: their logger calls them from one thread at a time.
class MessageHandler {
public:
    virtual ~MessageHandler() = default;

    // True when the message was written; otherwise GetLastError() says why.
    virtual bool Apply(const Message& message) = 0;
    virtual std::string GetLastError() const = 0;
};

}  // namespace Korvel::Log
