// The Modbus menu's actions: Diagnostics and Report Server ID requests, and signal deletion.
#pragma once

#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/InvokeTester.h"
#include "cs/Channel.h"

class ModbusInvokeTester : public InvokeTester {
public:
    explicit ModbusInvokeTester(const Korvel::Log::ChannelTestLogger& logger);

    // Runs the Modbus menu until "exit" or the end of input.
    void Process(Korvel::CS::Channel* channel) override;

    void SendFunction8(Korvel::CS::Channel* channel);
    void SendFunction17(Korvel::CS::Channel* channel);
    void DeleteSignal(Korvel::CS::Channel* channel);

private:
    const Korvel::Log::ChannelTestLogger& logger;
};
