// The message queue between the callers of a queueing logger and its worker thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace Korvel::Log {

// `mutex` guards `messages` (and the owning logger's overflow state); `stopped` changes only
// while `mutex` is held, so a waiter cannot miss the signal between its test and its wait.
template <typename T>
struct SyncQueue {
    std::deque<std::unique_ptr<T>> messages;
    std::mutex mutex;
    std::condition_variable condition;
    std::atomic<bool> stopped{false};
};

}  // namespace Korvel::Log
