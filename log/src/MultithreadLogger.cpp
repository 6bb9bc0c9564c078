// The multithreaded logger: one queueing logger per writer.
#include "log/MultithreadLogger.h"

#include <utility>

#include "log/QueueingLogger.h"

namespace Korvel::Log {

template <typename Queue>
MultithreadLogger<Queue>::MultithreadLogger(bool discardOnStop, bool autoStart)
    : discardOnStop(discardOnStop), autoStart(autoStart) {}

template <typename Queue>
MultithreadLogger<Queue>::~MultithreadLogger() {
    // Stops each sub-logger, so its worker thread is joined before the map destroys the loggers.
    for (auto& [id, logger] : subLoggers) {
        logger->Stop();
    }
    started = false;
}

template <typename Queue>
bool MultithreadLogger<Queue>::AddMessage(const Message& message) {
    // The result is true only if every sub-logger accepts; the call comes before the && so a
    // refusal never skips the remaining sub-loggers.
    bool all = true;
    for (auto& [id, logger] : subLoggers) {
        const bool accepted = logger->AddMessage(message);
        all = all && accepted;
    }
    return all;
}

template <typename Queue>
unsigned long MultithreadLogger<Queue>::AddHandler(std::unique_ptr<MessageHandler> handler,
                                                   Level level) {
    // A null handler gets 0 and creates no sub-logger.
    if (!handler) {
        return 0;
    }
    // Each handler gets its own queue and worker, so a slow handler delays only its own messages.
    auto logger = std::make_unique<QueueingLogger<Queue>>(discardOnStop, false);
    logger->AddHandler(std::move(handler), level);
    if (autoStart) {
        logger->Start();
        started = true;
    }
    // Ids come from pre-incrementing lastId and are not handed out again after RemoveHandler.
    const unsigned long id = ++lastId;
    subLoggers.emplace(id, std::move(logger));
    return id;
}

template <typename Queue>
void MultithreadLogger<Queue>::RemoveHandler(unsigned long id) {
    // Destroying the removed sub-logger stops it and joins its worker before this returns.
    subLoggers.erase(id);
}

template <typename Queue>
bool MultithreadLogger<Queue>::AddErrorHandler(std::function<void(const std::string&)> callback) {
    bool all = true;
    for (auto& [id, logger] : subLoggers) {
        const bool added = logger->AddErrorHandler(callback);
        all = all && added;
    }
    return all;
}

template <typename Queue>
bool MultithreadLogger<Queue>::Start() {
    // A second Start, including one after an autostarted AddHandler, returns false without
    // touching the sub-loggers.
    if (started.exchange(true)) {
        return false;
    }
    bool all = true;
    for (auto& [id, logger] : subLoggers) {
        const bool ok = logger->Start();
        all = all && ok;
    }
    return all;
}

template <typename Queue>
bool MultithreadLogger<Queue>::Stop() {
    bool all = true;
    for (auto& [id, logger] : subLoggers) {
        const bool ok = logger->Stop();
        all = all && ok;
    }
    started = false;
    return all;
}

template <typename Queue>
bool MultithreadLogger<Queue>::HaveMessageHandler() const {
    return !subLoggers.empty();
}

// Explicit instantiation: the member definitions live only in this file, so SyncQueue<Message> is
// the one queue type that links.
template class MultithreadLogger<SyncQueue<Message>>;

}  // namespace Korvel::Log
