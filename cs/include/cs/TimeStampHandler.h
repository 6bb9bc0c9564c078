// Hook that adjusts a signal's time stamp on a read.
#pragma once

#include "system/TimeStamp.h"

namespace Korvel::CS {

// Runs under the signal's data lock, on a copy: must not call into the signal.
class TimeStampHandler {
public:
    virtual ~TimeStampHandler() = default;
    virtual void Handle(System::TimeStamp& time) = 0;
};

}  // namespace Korvel::CS
