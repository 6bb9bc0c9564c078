// Writes log lines to standard output: ctime text, "    level: ", the level number, the text.
#pragma once

#include "log/MessageHandler.h"

namespace Korvel::Log {

class ConsoleWriter : public MessageHandler {
public:
    // Never fails; a time the platform cannot convert is shown as "Thu Jan 1 00:00:00 0000".
    bool Apply(const Message& message) override;
    std::string GetLastError() const override;
};

}  // namespace Korvel::Log
