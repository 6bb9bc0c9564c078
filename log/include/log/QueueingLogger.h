// A logger that queues clones of accepted messages and writes them on one worker thread of its own.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

#include "log/BaseLogger.h"
#include "log/Message.h"
#include "log/SyncQueue.h"

namespace Korvel::Log {

// AddMessage may be called from any number of threads at once. Writers and error callbacks run
// on the worker; AddHandler, RemoveHandler and AddErrorHandler must not run while messages are
// logged or written (add writers before Start or between Stop and Start). A worker waiting for
// its first writer is the exception: it may receive that writer from another thread.
// Neither Stop from the worker nor destruction there can join it: a writer or error callback must
// not destroy its own logger.
// Past kOverflowThreshold queued messages DEBUG messages are dropped until the queue is back at
// kRecoveryThreshold; two notices in the log mark the gap.
template <typename Queue>
class QueueingLogger : public BaseLogger {
public:
    static constexpr std::size_t kOverflowThreshold = 1024;
    static constexpr std::size_t kRecoveryThreshold = 511;

    QueueingLogger(bool discardOnStop, bool waitForHandler);
    // Stops as Stop() does (the worker is joined before the writers go); what is still queued
    // afterwards is dropped unwritten.
    ~QueueingLogger() override;

    bool AddMessage(const Message& message) override;
    // False when already started.
    bool Start() override;
    // Joins the worker, which first writes what is queued unless discardOnStop is set.
    // Called from a writer or error callback (the worker itself) it returns false at once.
    bool Stop() override;

private:
    void Run();

    Queue queue;
    std::thread worker;
    std::atomic<bool> started{false};
    bool discardOnStop;
    bool waitForHandler;
    bool overflow = false;  // guarded by queue.mutex
};

extern template class QueueingLogger<SyncQueue<Message>>;

}  // namespace Korvel::Log
