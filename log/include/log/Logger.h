// The logger interface: receives messages and hands each one to its writers by level.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "log/Level.h"
#include "log/Message.h"
#include "log/MessageHandler.h"

namespace Korvel::Log {

// The kinds CreateLogger makes; 4 and 5 have no kind.
enum LoggerType : int32_t {
    SYNC = 0,
    BUFFERING_SYNC = 1,
    QUEUEING_WAIT_HANDLER = 2,
    QUEUEING = 3,
    MULTITHREAD = 6,
    MULTITHREAD_AUTOSTART = 7,
    BUFFERING_MULTITHREAD = 8,
    BUFFERING_MULTITHREAD_AUTOSTART = 9,
};

class Logger {
public:
    virtual ~Logger() = default;

    // False when the logger refused the message (level filter, overflow); writer failures go
    // to the error callbacks only.
    virtual bool AddMessage(const Message& message) = 0;
    // Takes ownership of the writer and returns its id (1, 2, 3, ..., never reused);
    // an empty pointer is not added and gives 0.
    virtual unsigned long AddHandler(std::unique_ptr<MessageHandler> handler, Level level) = 0;
    virtual void RemoveHandler(unsigned long id) = 0;
    // Each callback receives the GetLastError() text of every writer that fails.
    virtual bool AddErrorHandler(std::function<void(const std::string&)> callback) = 0;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual bool HaveMessageHandler() const = 0;

    // `options`, when not null, points to one byte: non-zero drops queued messages on Stop.
    // Read only by the queueing and multithreaded kinds. Unknown types give an empty pointer.
    static std::unique_ptr<Logger> CreateLogger(LoggerType type, void* options);
};

}  // namespace Korvel::Log
