// Makes every logger kind from its type code.
#include <memory>

#include "log/BufferingLogger.h"
#include "log/Logger.h"
#include "log/MultithreadLogger.h"
#include "log/QueueingLogger.h"
#include "log/SyncLogger.h"

namespace Korvel::Log {

// Builds the logger for a type code; all queueing kinds share the SyncQueue<Message> queue type,
// and options is read only for kinds that take discardOnStop.
std::unique_ptr<Logger> Logger::CreateLogger(LoggerType type, void* options) {
    using Queue = SyncQueue<Message>;
    // The options byte is read as a byte: any non-zero value asks to drop queued messages.
    const auto discardOnStop = [options] {
        // A null options pointer means queued messages are kept when the logger stops.
        return options != nullptr && *static_cast<const unsigned char*>(options) != 0;
    };
    switch (type) {
        case SYNC:
            return std::make_unique<SyncLogger>();
        case BUFFERING_SYNC:
            return std::make_unique<BufferingLogger<SyncLogger>>();
        // The trailing true here is QueueingLogger's waitForHandler: its worker idles until a
        // handler exists.
        case QUEUEING_WAIT_HANDLER:
            return std::make_unique<QueueingLogger<Queue>>(discardOnStop(), true);
        case QUEUEING:
            return std::make_unique<QueueingLogger<Queue>>(discardOnStop(), false);
        // For MultithreadLogger the second argument is autoStart, so each added handler's
        // sub-logger starts at once only in the _AUTOSTART kinds.
        case MULTITHREAD:
            return std::make_unique<MultithreadLogger<Queue>>(discardOnStop(), false);
        case MULTITHREAD_AUTOSTART:
            return std::make_unique<MultithreadLogger<Queue>>(discardOnStop(), true);
        case BUFFERING_MULTITHREAD:
            return std::make_unique<BufferingLogger<MultithreadLogger<Queue>>>(discardOnStop(),
                                                                               false);
        case BUFFERING_MULTITHREAD_AUTOSTART:
            return std::make_unique<BufferingLogger<MultithreadLogger<Queue>>>(discardOnStop(),
                                                                               true);
    }
    // Reached only for a value outside the listed cases, such as an integer cast to LoggerType.
    return nullptr;
}

}  // namespace Korvel::Log
