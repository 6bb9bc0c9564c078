// Chooses the event parser for a channel's protocol.
#include "chanprobe/EventParserFactory.h"

#include "chanprobe/ModbusEventParser.h"

std::unique_ptr<EventParser> CreateEventParser(const std::string& protocol,
                                               const Korvel::Log::ChannelTestLogger& logger) {
    if (protocol.find("MODBUS") == std::string::npos) return nullptr;
    return std::make_unique<ModbusEventParserImpl>(logger);
}
