// The channel's rule for deriving a quality extension from a system quality.
#pragma once

#include "cs/QualityExtension.h"
#include "system/Quality.h"

namespace Korvel::CS {

// Supplied by the plug-in, which keeps it alive longer than every signal that holds it.
// Convert runs under the signal's data lock: it must not call back into the signal.
class CommonQualityConverter {
public:
    virtual ~CommonQualityConverter() = default;
    virtual QualityExtension Convert(System::Quality quality) const = 0;
};

}  // namespace Korvel::CS
