// A logger that keeps clones of the messages it receives until its first writer is added.
#pragma once

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "log/Logger.h"

namespace Korvel::Log {

// Loggers whose AddMessage any number of threads may call at once say so with
// `static constexpr bool kTakesConcurrentProducers = true`.
template <typename T>
concept TakesConcurrentProducers = T::kTakesConcurrentProducers;

namespace Detail {

// Stands in for the buffer's lock where the logger underneath is called by one thread at a time.
struct NoLock {
    void lock() {}
    void unlock() {}
    void lock_shared() {}
    void unlock_shared() {}
};

}  // namespace Detail

// T is SyncLogger or MultithreadLogger<SyncQueue<Message>>; the buffer has no bound.
// Over a logger that takes concurrent producers the buffer is guarded, and the first writer may
// be added while other threads log: what they logged before it is replayed first, oldest first.
// Otherwise calls must not overlap, as for T.
template <typename T>
class BufferingLogger : public T {
public:
    using T::T;

    bool AddMessage(const Message& message) override {
        {
            std::shared_lock lock(guard);
            if (this->HaveMessageHandler()) {
                return T::AddMessage(message);
            }
        }
        auto clone = message.Clone();
        std::lock_guard lock(guard);
        // A writer may have arrived since the look above.
        if (this->HaveMessageHandler()) {
            return T::AddMessage(message);
        }
        buffer.push_back(std::move(clone));
        return true;
    }

    // Replays the buffer, oldest first, through T's own filter once a writer is present.
    unsigned long AddHandler(std::unique_ptr<MessageHandler> handler, Level level) override {
        std::lock_guard lock(guard);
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
    std::conditional_t<TakesConcurrentProducers<T>, std::shared_mutex, Detail::NoLock> guard;
    std::vector<std::unique_ptr<Message>> buffer;
};

}  // namespace Korvel::Log
