// The record by which the application, the console handlers and the plug-in name one command.
#pragma once

#include <cstdint>
#include <string>

#include "cs/CsTypes.h"
#include "cs/ParamsMap.h"
#include "system/SignalType.h"

namespace Korvel::CS::Config {

// A plain value record shared with plug-ins: member order and types are fixed. id and service
// are meant to be set by the builder; they start defined so a forgotten field reads as nothing.
struct Command {
    std::int32_t id = 0;
    System::SignalType type = System::UNKNOWN;
    std::string guid;
    CommandService service = CommandService::UNDEFINED;
    ParamsMap params;
};

}  // namespace Korvel::CS::Config
