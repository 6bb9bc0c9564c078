// The application's receiver of channel events: logs them and tracks the connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/EventParser.h"
#include "cs/ChannelConsumer.h"

namespace Korvel::CS {

// OnEvent may run on several plug-in threads at once; the logger serialises the lines.
class LoggingConsumer : public ChannelConsumer {
public:
    // parser may be empty: events other than connection and message events are then logged by
    // their name only.
    LoggingConsumer(const Log::ChannelTestLogger& logger, std::unique_ptr<EventParser> parser);
    ~LoggingConsumer() override;

    void OnEvent(const char* event, void* data) override;
    // True while the plug-in reports the connection.
    bool IsConnected() const;
    // True once "OnConnect" has arrived, whatever came after it.
    bool HasBeenConnected() const;
    // Blocks until "OnConnect" has arrived at least once; no time-out. A connection that is
    // gone again by then still ends the wait.
    void WaitForConnection() const;

private:
    std::atomic<bool> connected{false};
    mutable std::mutex connectMutex;
    mutable std::condition_variable connectWake;
    bool beenConnected = false;  // guarded by connectMutex
    const Log::ChannelTestLogger& logger;
    std::unique_ptr<EventParser> parser;
};

}  // namespace Korvel::CS
