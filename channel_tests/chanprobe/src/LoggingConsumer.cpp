// The application's receiver of channel events.
#include "chanprobe/LoggingConsumer.h"

#include <cstring>

namespace Korvel::CS {

LoggingConsumer::LoggingConsumer(const Log::ChannelTestLogger& logger,
                                 std::unique_ptr<EventParser> parser)
    : logger(logger), parser(std::move(parser)) {}

LoggingConsumer::~LoggingConsumer() = default;

// Connection events set the flags. OnMessage data is read as a ChannelMessage. Any other event is
// logged by name when there is no parser; with a parser it is parsed, and with null data it is
// dropped.
void LoggingConsumer::OnEvent(const char* event, void* data) {
    if (event == nullptr) return;
    if (std::strcmp(event, "OnConnect") == 0) {
        // Logged before the flag changes: once main sees the connection, the line is written.
        logger.PutToLog("Connection established", Log::DEBUG);
        // Release pairs with the acquire in IsConnected, so a reader that sees true also sees the
        // log line written above.
        connected.store(true, std::memory_order_release);
        {
            std::lock_guard<std::mutex> guard(connectMutex);
            // Set under connectMutex before the notify, so a waiter that checks the predicate
            // cannot miss the wake-up. It stays true after a disconnect.
            beenConnected = true;
        }
        connectWake.notify_all();
    } else if (std::strcmp(event, "OnDisconnect") == 0) {
        logger.PutToLog("Connection lost", Log::DEBUG);
        connected.store(false, std::memory_order_release);
    } else if (std::strcmp(event, "OnMessage") == 0) {
        if (data != nullptr) logger.PutToLog(static_cast<ChannelMessage*>(data)->text, Log::DEBUG);
    } else if (!parser) {
        logger.PutToLog(event, Log::DEBUG);
    } else if (data != nullptr) {
        parser->Parse(event, data);
    }
}

bool LoggingConsumer::IsConnected() const { return connected.load(std::memory_order_acquire); }

bool LoggingConsumer::HasBeenConnected() const {
    std::lock_guard<std::mutex> guard(connectMutex);
    return beenConnected;
}

void LoggingConsumer::WaitForConnection() const {
    std::unique_lock<std::mutex> lock(connectMutex);
    // Returns at once if a connection was seen earlier. The predicate also absorbs spurious
    // wake-ups. There is no time-out.
    connectWake.wait(lock, [this] { return beenConnected; });
}

}  // namespace Korvel::CS
