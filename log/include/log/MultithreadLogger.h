// A logger that gives every writer a queueing logger, and so a worker thread, of its own.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "log/Logger.h"
#include "log/Message.h"
#include "log/SyncQueue.h"

namespace Korvel::Log {

// AddMessage may be called from any number of threads at once; AddHandler, RemoveHandler and
// AddErrorHandler must not run while messages are logged. An error callback reaches only the
// writers present when it is added.
template <typename Queue>
class MultithreadLogger : public Logger {
public:
    static constexpr bool kTakesConcurrentProducers = true;

    MultithreadLogger(bool discardOnStop, bool autoStart);
    MultithreadLogger(const MultithreadLogger&) = delete;
    MultithreadLogger& operator=(const MultithreadLogger&) = delete;
    ~MultithreadLogger() override;

    // Every writer's logger receives the message whatever the others answered; true when all
    // of them accepted it.
    bool AddMessage(const Message& message) override;
    unsigned long AddHandler(std::unique_ptr<MessageHandler> handler, Level level) override;
    void RemoveHandler(unsigned long id) override;
    bool AddErrorHandler(std::function<void(const std::string&)> callback) override;
    bool Start() override;
    bool Stop() override;
    bool HaveMessageHandler() const override;

private:
    std::map<unsigned long, std::unique_ptr<Logger>> subLoggers;
    bool discardOnStop;
    bool autoStart;
    std::atomic<bool> started{false};
    unsigned long lastId = 0;
};

extern template class MultithreadLogger<SyncQueue<Message>>;

}  // namespace Korvel::Log
