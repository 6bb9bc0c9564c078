// Hook that adjusts a signal's quality on a read or a write.
#pragma once

#include "system/Quality.h"

namespace Korvel::CS {

// Runs under the signal's data lock, on a copy or on the new data: must not call into the signal.
class QualityHandler {
public:
    virtual ~QualityHandler() = default;
    virtual void Handle(System::Quality& quality) = 0;
};

}  // namespace Korvel::CS
