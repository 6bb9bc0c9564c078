// Hook that adjusts a signal's value, and the quality that goes with it, on a read or a write.
#pragma once

#include "system/Quality.h"

namespace Korvel::CS {

// value points to a value of the signal's own value type. Runs under the signal's data lock:
// must not call into the signal.
class ValueHandler {
public:
    virtual ~ValueHandler() = default;
    virtual void Handle(void* value, System::Quality& quality) = 0;
};

}  // namespace Korvel::CS
