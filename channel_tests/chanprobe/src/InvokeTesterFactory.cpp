// Chooses the invoke tester for a channel's protocol.
#include "chanprobe/InvokeTesterFactory.h"

#include "chanprobe/ModbusInvokeTester.h"

std::unique_ptr<InvokeTester> CreateInvokeTester(const std::string& protocol,
                                                 const Korvel::Log::ChannelTestLogger& logger) {
    if (protocol.find("MODBUS") == std::string::npos) return nullptr;
    return std::make_unique<ModbusInvokeTester>(logger);
}
