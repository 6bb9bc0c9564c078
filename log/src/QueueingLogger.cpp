// The queueing logger: callers queue clones, one worker thread writes them.
#include "log/QueueingLogger.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

#include "log/AutoTimedMessage.h"

namespace Korvel::Log {

namespace {

// The logger whose worker runs on this thread, so that Stop can refuse to join itself.
thread_local const void* runningWorkerOf = nullptr;

}  // namespace

template <typename Queue>
QueueingLogger<Queue>::QueueingLogger(bool discardOnStop, bool waitForHandler)
    : discardOnStop(discardOnStop), waitForHandler(waitForHandler) {}

template <typename Queue>
QueueingLogger<Queue>::~QueueingLogger() {
    // Stop either drains or discards the queue and joins the worker before the members are
    // destroyed.
    Stop();
}

template <typename Queue>
bool QueueingLogger<Queue>::AddMessage(const Message& message) {
    const bool authorized = AuthorizedToWrite(message);
    const Level level = message.GetLevel();
    // The clone is made before locking, keeping the critical section to queue bookkeeping.
    std::unique_ptr<Message> clone = authorized ? message.Clone() : nullptr;
    bool accepted = false;
    {
        std::lock_guard lock(queue.mutex);
        // Overflow has hysteresis: past kOverflowThreshold one CRITICAL notice is queued and DEBUG
        // messages are dropped. Normal logging resumes, with an INFO notice, only when the queue
        // falls to kRecoveryThreshold or below. Other levels are still queued while the logger is
        // overflowed.
        const std::size_t queued = queue.messages.size();
        if (queued > kOverflowThreshold) {
            if (!overflow) {
                queue.messages.push_back(std::make_unique<AutoTimedMessage>(
                    "Logging disable: message queue is full", CRITICAL));
                overflow = true;
            }
        } else if (overflow && queued <= kRecoveryThreshold) {
            queue.messages.push_back(
                std::make_unique<AutoTimedMessage>("Logging enable again", INFO));
            overflow = false;
        }
        // Unauthorized messages are refused, but they still run the overflow check above.
        if (authorized && !(overflow && level == DEBUG)) {
            queue.messages.push_back(std::move(clone));
            accepted = true;
        }
    }
    // Notified after the lock is released, so the woken worker can take the mutex at once.
    queue.condition.notify_one();
    return accepted;
}

template <typename Queue>
bool QueueingLogger<Queue>::Start() {
    {
        std::lock_guard lock(queue.mutex);
        queue.stopped = false;
    }
    queue.condition.notify_one();
    // The exchange lets only the first caller create the worker thread; later callers return
    // false.
    if (started.exchange(true)) {
        return false;
    }
    // The worker holds this, which stays valid because Stop and the destructor join it.
    worker = std::thread(&QueueingLogger::Run, this);
    return true;
}

template <typename Queue>
bool QueueingLogger<Queue>::Stop() {
    // Joining itself would never return.
    if (runningWorkerOf == this) {
        return false;
    }
    // Discarded messages are freed when this deque goes out of scope, outside the lock.
    std::deque<std::unique_ptr<Message>> discarded;
    {
        std::lock_guard lock(queue.mutex);
        // Without discardOnStop the queue is kept, and the worker writes all of it before exiting.
        if (discardOnStop) {
            discarded.swap(queue.messages);
        }
        queue.stopped = true;
    }
    queue.condition.notify_one();
    if (worker.joinable()) {
        worker.join();
    }
    // Reset after the join, so a later Start can create a new worker.
    started = false;
    return true;
}

template <typename Queue>
void QueueingLogger<Queue>::Run() {
    runningWorkerOf = this;
    if (waitForHandler) {
        // A writer that arrived during the sleep wins over a Stop in the same interval: what is
        // queued is then written, not left behind.
        while (!HaveMessageHandler()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (queue.stopped && !HaveMessageHandler()) {
                return;
            }
        }
    }
    for (;;) {
        std::unique_ptr<Message> message;
        {
            std::unique_lock lock(queue.mutex);
            // Wakes for a message or for Stop; after Stop it keeps writing until the queue is
            // empty, then returns at the check below.
            queue.condition.wait(lock, [this] { return !queue.messages.empty() || queue.stopped; });
            if (queue.messages.empty()) {
                return;
            }
            message = std::move(queue.messages.front());
            queue.messages.pop_front();
        }
        // Written outside the lock, so callers can keep queueing during a slow write.
        WriteContained(*message);
    }
}

template class QueueingLogger<SyncQueue<Message>>;

}  // namespace Korvel::Log
