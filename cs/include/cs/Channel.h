// The protocol channel a plug-in library implements, and the two functions the library exports
// to create and delete it. The slot order of Channel is a binary interface shared with plug-ins.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "cs/ChannelConsumer.h"
#include "cs/CommandInterface.h"
#include "cs/CommonQualityConverter.h"
#include "cs/ConfigCommand.h"
#include "cs/ConfigSignal.h"
#include "cs/IdSetHandler.h"

namespace Korvel::CS {

// Ownership: the channel keeps non-owning pointers to the signals, commands and consumer it is
// given, which stay valid until DeleteChannel. Records, settings maps, id sets and invoke requests
// are lent for the call only. Events may be delivered on any thread of the plug-in.
class Channel {
public:
    enum Result : std::int32_t {
        SUCCESS = 0,
        UNKNOWN_TYPE = 1,
        DUPLICATE_SIGNAL = 2,
        INCORRECT_SIGNAL = 3,
        UNSUPPORTED = 4,
        CALL_IMPOSSIBLE = 5,
    };

    // Never called by the host: the channel goes back to the library's DeleteChannel.
    virtual ~Channel() = default;

    // The connection is reported by the event "OnConnect", possibly later and on another thread.
    virtual Result Connect() = 0;
    virtual Result Disconnect() = 0;
    // signal: the pool's Signal<T> for record.type. Received data is written into it.
    virtual Result AddRxSignal(const Config::Signal& record, void* signal) = 0;
    virtual Result AddTxSignal(const Config::Signal& record, void* signal) = 0;
    virtual Result DeleteSignal(int id) = 0;
    virtual Result GeneralInterrogation() = 0;
    virtual Result RequestSignal(int id) = 0;
    virtual Result SendSignals(const IdSetHandler& ids) = 0;
    virtual Result ReservedSlot9() { return UNSUPPORTED; }
    virtual void AssignConsumer(ChannelConsumer* consumer) = 0;
    virtual Result ReservedSlot11() { return UNSUPPORTED; }
    // request: an Invoke::ModbusInvokeRequest for the Modbus invokes.
    virtual Result Invoke(const char* name, void* request) = 0;
    virtual Result AddRxReport(int reportId, std::map<std::string, std::string>& settings) = 0;
    virtual Result AddTxReport(int reportId, std::map<std::string, std::string>& settings) = 0;
    virtual Result DeleteReport(int reportId) = 0;
    virtual Result AddSignalToReport(int reportId, const Config::Signal& record, void* signal) = 0;
    virtual Result ReservedSlot17() { return UNSUPPORTED; }
    virtual Result AddRxCommand(const Config::Command& record, CommandInterface* command) = 0;
    virtual Result AddTxCommand(const Config::Command& record, CommandInterface* command) = 0;
    virtual Result SendCommands(const IdSetHandler& ids) = 0;
    // Valid until DeleteChannel; null when the protocol has no quality conversion.
    virtual const CommonQualityConverter* GetQualityConverter() = 0;
};

// The plug-in library's exports, resolved by these unmangled names.
using CreateChannelFunction = Channel* (*)(const char* protocol,
                                           std::map<std::string, std::string>* settings,
                                           int* error);
using DeleteChannelFunction = void (*)(Channel* channel);
inline constexpr char CreateChannelSymbol[] = "CreateChannel";
inline constexpr char DeleteChannelSymbol[] = "DeleteChannel";

}  // namespace Korvel::CS

extern "C" {
// protocol: the channel's protocol name; settings: the channel settings, lent for the call.
// Returns null, with *error set to the plug-in's error code, when no channel can be made.
Korvel::CS::Channel* CreateChannel(const char* protocol,
                                   std::map<std::string, std::string>* settings, int* error);
// The last call for a channel: every thread of the channel has ended and no callback follows.
void DeleteChannel(Korvel::CS::Channel* channel);
}
