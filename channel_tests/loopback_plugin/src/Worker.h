// The plug-in's own thread: runs posted tasks in due-time order.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace Korvel::Loopback {

// Post may be called from any thread, also from a running task. The thread starts with the first
// post. Stop (and the destructor) runs the tasks that are due, drops the delayed ones that are
// not, and joins: no task runs after it returns.
class Worker {
public:
    using Clock = std::chrono::steady_clock;

    Worker() = default;
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    ~Worker();

    void Post(std::function<void()> task, Clock::duration delay = Clock::duration::zero());
    void Stop();

private:
    void Run();

    std::mutex mutex;
    std::condition_variable wake;
    // Keyed by due time, then by posting order.
    std::map<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> tasks;
    std::uint64_t posted = 0;
    bool stopping = false;
    std::thread thread;
};

}  // namespace Korvel::Loopback
