// The common logger: writer registry with per-writer levels, level filter and error callbacks.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "log/Logger.h"

namespace Korvel::Log {

// No lock: AddMessage, AddHandler, RemoveHandler and AddErrorHandler must not run at the same time
// on one logger. Only HaveMessageHandler() may be asked while another thread adds a writer.
class BaseLogger : public Logger {
public:
    BaseLogger() = default;
    BaseLogger(const BaseLogger&) = delete;
    BaseLogger& operator=(const BaseLogger&) = delete;
    ~BaseLogger() override = default;

    // Writes to every writer whose level admits the message; always true.
    bool AddMessage(const Message& message) override;
    unsigned long AddHandler(std::unique_ptr<MessageHandler> handler, Level level) override;
    void RemoveHandler(unsigned long id) override;
    bool AddErrorHandler(std::function<void(const std::string&)> callback) override;
    bool Start() override;
    bool Stop() override;
    bool HaveMessageHandler() const override;

    // True without writers; otherwise when the level is at most the largest level ever added.
    bool AuthorizedToWrite(const Message& message) const;

protected:
    // As AddMessage, for worker threads: an exception from a writer or an error callback is
    // caught there and the remaining writers and callbacks still run.
    void WriteContained(const Message& message) noexcept;

private:
    struct HandlerData {
        std::unique_ptr<MessageHandler> handler;
        Level level = DEBUG;
    };

    void ReportError(const std::string& text, bool contain) const;

    Level maxLevel = EMERGENCY;
    // Declared before the callbacks: destruction releases the callbacks first, then the writers.
    std::map<unsigned long, HandlerData> writers;
    std::vector<std::function<void(const std::string&)>> errorHandlers;
    unsigned long lastHandlerId = 0;
    // Mirrors writers.size() for a worker that polls for its first writer.
    std::atomic<std::size_t> writerCount{0};
};

}  // namespace Korvel::Log
