// The plug-in's own thread.
#include "Worker.h"

namespace Korvel::Loopback {

Worker::~Worker() { Stop(); }

// Each key pairs the due time with a post counter, so tasks due at the same instant run in posting
// order and no key ever repeats. Two zero-delay posts at time t get the keys (t,0) and (t,1).
void Worker::Post(std::function<void()> task, Clock::duration delay) {
    std::lock_guard<std::mutex> guard(mutex);
    if (stopping) return;
    tasks.emplace(std::make_pair(Clock::now() + delay, posted++), std::move(task));
    // The thread starts lazily, under the lock, so two racing first posts cannot both start it.
    if (!thread.joinable()) thread = std::thread(&Worker::Run, this);
    wake.notify_one();
}

void Worker::Stop() {
    {
        std::lock_guard<std::mutex> guard(mutex);
        stopping = true;
    }
    wake.notify_one();
    if (thread.joinable()) thread.join();
    // After the join, only tasks not yet due remain; Post refuses new ones once stopping is set.
    std::lock_guard<std::mutex> guard(mutex);
    tasks.clear();
}

void Worker::Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        if (!tasks.empty() && tasks.begin()->first.first <= Clock::now()) {
            auto task = std::move(tasks.begin()->second);
            tasks.erase(tasks.begin());
            // The task runs unlocked so it may call Post without deadlocking.
            lock.unlock();
            task();
            lock.lock();
            continue;
        }
        // Stopping is checked only when no task is due, so due tasks still run before the thread
        // ends.
        if (stopping) return;
        if (tasks.empty()) {
            wake.wait(lock);
        } else {
            wake.wait_until(lock, tasks.begin()->first.first);
        }
    }
}

}  // namespace Korvel::Loopback
