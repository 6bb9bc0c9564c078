// One sample of a signal: value, quality and time, in this order and naturally aligned.
#pragma once

#include "system/Quality.h"
#include "system/TimeStamp.h"

namespace Korvel::System {

template <typename T>
struct SignalWithQualityAndTime {
    T value{};
    Quality quality = VALIDITY_INVALID;
    TimeStamp time{};
};

}  // namespace Korvel::System
