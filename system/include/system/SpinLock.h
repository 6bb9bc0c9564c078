// One-byte test-and-set lock for critical sections of a few memory operations.
// Not recursive, no owner, no fairness; its byte is shared with plug-ins that lock it too.
#pragma once

#include <atomic>

namespace Korvel::Thread {

class SpinLock {
public:
    SpinLock();
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock();
    void unlock();

private:
    std::atomic<unsigned char> flag;
};

static_assert(std::atomic<unsigned char>::is_always_lock_free);
static_assert(sizeof(SpinLock) == 1 && alignof(SpinLock) == 1);

}  // namespace Korvel::Thread
