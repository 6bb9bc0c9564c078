// The synchronous logger: writes each accepted message on the caller's thread.
#pragma once

#include "log/BaseLogger.h"

namespace Korvel::Log {

// Takes no lock: callers on several threads serialise their calls themselves.
class SyncLogger : public BaseLogger {
public:
    // False when the level filter refuses the message; writer failures reach the callbacks only.
    bool AddMessage(const Message& message) override;
};

}  // namespace Korvel::Log
