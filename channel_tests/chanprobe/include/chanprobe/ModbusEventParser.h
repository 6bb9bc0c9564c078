// Log lines for a Modbus channel's error events and invoke responses.
#pragma once

#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/EventParser.h"

// Keeps no state: Parse may run on several plug-in threads at once.
class ModbusEventParserImpl : public EventParser {
public:
    explicit ModbusEventParserImpl(const Korvel::Log::ChannelTestLogger& logger);
    // "OnError" carries a NUL-terminated text; any other event is the response to the invoke of
    // that name and carries a ModbusInvokeResponse.
    void Parse(const char* event, void* data) const override;

private:
    const Korvel::Log::ChannelTestLogger& logger;
};
