// A logger that keeps clones of the messages it receives until its first writer is added.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "log/Logger.h"

namespace Korvel::Log {

// T is SyncLogger or MultithreadLogger<SyncQueue<Message>>; the buffer has no bound.
// Locking is T's: the buffer itself takes no lock.
template <typename T>
class BufferingLogger : public T {
public:
    using T::T;

    bool AddMessage(const Message& message) override {
        if (this->HaveMessageHandler()) {
            return T::AddMessage(message);
        }
        buffer.push_back(message.Clone());
        return true;
    }

    // Replays the buffer, oldest first, through T's own filter once a writer is present.
    unsigned long AddHandler(std::unique_ptr<MessageHandler> handler, Level level) override {
        const unsigned long id = T::AddHandler(std::move(handler), level);
        if (!buffer.empty() && this->HaveMessageHandler()) {
            // Taken out first so that a writer that throws cannot make a message replay twice.
            std::vector<std::unique_ptr<Message>> pending = std::move(buffer);
            buffer.clear();
            for (const auto& message : pending) {
                T::AddMessage(*message);
            }
        }
        return id;
    }

private:
    std::vector<std::unique_ptr<Message>> buffer;
};

}  // namespace Korvel::Log
