// The record by which the application, the console handlers and the plug-in name one signal.
#pragma once

#include <cstdint>
#include <string>

#include "cs/ParamsMap.h"
#include "system/SignalType.h"

namespace Korvel::CS::Config {

// A plain value record shared with plug-ins: member order and types are fixed. A receiver that
// needs it beyond a call keeps its own copy.
struct Signal {
    std::int32_t id = 0;
    System::SignalType type = System::UNKNOWN;
    std::string guid;  // not validated here
    ParamsMap params;
};

}  // namespace Korvel::CS::Config
