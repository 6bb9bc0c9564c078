// The application's receiver of channel events: logs them and tracks the connection.
#pragma once

#include <atomic>
#include <memory>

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
    bool IsConnected() const;

private:
    std::atomic<bool> connected{false};
    const Log::ChannelTestLogger& logger;
    std::unique_ptr<EventParser> parser;
};

}  // namespace Korvel::CS
