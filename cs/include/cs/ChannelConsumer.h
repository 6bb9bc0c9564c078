// The receiver of a channel's events, and the data that comes with a message event.
#pragma once

#include <cstdint>
#include <string>

namespace Korvel::CS {

// Data of the "OnMessage" event; valid only during the OnEvent call.
struct ChannelMessage {
    std::int64_t code = 0;  // the plug-in's own message code
    std::string text;
};

// Events: "OnConnect" and "OnDisconnect" (no data), "OnMessage" (ChannelMessage*), "OnError"
// (NUL-terminated text) and the answer to an invoke, named after it
// (Invoke::ModbusInvokeResponse*). The data belongs to the plug-in and is valid only during the
// call.
class ChannelConsumer {
public:
    virtual ~ChannelConsumer() = default;
    // Called on the plug-in's threads, possibly several at once: must be thread-safe.
    virtual void OnEvent(const char* event, void* data) = 0;
};

}  // namespace Korvel::CS
