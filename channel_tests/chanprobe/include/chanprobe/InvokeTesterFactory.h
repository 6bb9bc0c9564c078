// Chooses the invoke tester for a channel's protocol.
#pragma once

#include <memory>
#include <string>

#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/InvokeTester.h"

// A Modbus tester when "MODBUS" occurs in the protocol name (case-sensitive), otherwise empty.
std::unique_ptr<InvokeTester> CreateInvokeTester(const std::string& protocol,
                                                 const Korvel::Log::ChannelTestLogger& logger);
