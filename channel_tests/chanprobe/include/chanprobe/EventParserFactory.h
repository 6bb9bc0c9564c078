// Chooses the event parser for a channel's protocol.
#pragma once

#include <memory>
#include <string>

#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/EventParser.h"

// A Modbus parser when "MODBUS" occurs in the protocol name (case-sensitive), otherwise empty.
std::unique_ptr<EventParser> CreateEventParser(const std::string& protocol,
                                               const Korvel::Log::ChannelTestLogger& logger);
