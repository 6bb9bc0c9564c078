// Writer registry, level filter and error callbacks common to every logger kind.
#include "log/BaseLogger.h"

#include <utility>

namespace Korvel::Log {

bool BaseLogger::AddMessage(const Message& message) {
    for (const auto& [id, data] : writers) {
        if (message.GetLevel() > data.level) {
            continue;
        }
        if (!data.handler->Apply(message)) {
            ReportError(data.handler->GetLastError(), false);
        }
    }
    return true;
}

void BaseLogger::WriteContained(const Message& message) noexcept {
    for (const auto& [id, data] : writers) {
        bool written = true;
        std::string error;
        try {
            if (message.GetLevel() > data.level) {
                continue;
            }
            written = data.handler->Apply(message);
            if (!written) {
                error = data.handler->GetLastError();
            }
        } catch (...) {
            continue;
        }
        if (!written) {
            ReportError(error, true);
        }
    }
}

void BaseLogger::ReportError(const std::string& text, bool contain) const {
    for (const auto& callback : errorHandlers) {
        if (!contain) {
            callback(text);
            continue;
        }
        try {
            callback(text);
        } catch (...) {
            // A worker thread has nobody to hand the exception to; the other callbacks still run.
        }
    }
}

unsigned long BaseLogger::AddHandler(std::unique_ptr<MessageHandler> handler, Level level) {
    // Every registered writer is called for each message, so an empty one is never stored.
    if (!handler) {
        return 0;
    }
    const unsigned long id = ++lastHandlerId;
    writers[id] = HandlerData{std::move(handler), level};
    if (level > maxLevel) {
        maxLevel = level;
    }
    writerCount.store(writers.size());
    return id;
}

void BaseLogger::RemoveHandler(unsigned long id) {
    writers.erase(id);
    writerCount.store(writers.size());
}

bool BaseLogger::AddErrorHandler(std::function<void(const std::string&)> callback) {
    // Calling an empty callback would throw at the first writer failure.
    if (!callback) {
        return false;
    }
    errorHandlers.push_back(std::move(callback));
    return true;
}

bool BaseLogger::Start() { return true; }

bool BaseLogger::Stop() { return true; }

bool BaseLogger::HaveMessageHandler() const { return writerCount.load() != 0; }

bool BaseLogger::AuthorizedToWrite(const Message& message) const {
    if (!HaveMessageHandler()) {
        return true;
    }
    return message.GetLevel() <= maxLevel;
}

}  // namespace Korvel::Log
