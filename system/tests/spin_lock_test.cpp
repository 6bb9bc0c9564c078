#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "system/SpinLock.h"

namespace Korvel::Thread {
namespace {

TEST(SpinLock, IsOneByteSoLocksCanSitInAdjacentBytes) {
    struct Two {
        SpinLock a;
        SpinLock b;
    };
    static_assert(sizeof(Two) == 2 && alignof(Two) == 1);
    Two two;
    std::lock_guard<SpinLock> first(two.a);
    std::lock_guard<SpinLock> second(two.b);  // the neighbour's byte is untouched
}

TEST(SpinLock, NewLockIsFreeAndUnlockOfAFreeLockKeepsItFree) {
    SpinLock lock;
    lock.lock();
    lock.unlock();
    lock.unlock();
    lock.lock();
    lock.unlock();
}

TEST(SpinLock, NoIncrementIsLostUnderContention) {
    SpinLock lock;
    long counter = 0;
    constexpr int kThreads = 4;
    constexpr int kIncrements = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kIncrements; ++i) {
                std::lock_guard<SpinLock> guard(lock);
                ++counter;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(counter, long{kThreads} * kIncrements);
}

TEST(SpinLock, SecondLockerWaitsUntilTheHolderUnlocks) {
    SpinLock lock;
    std::atomic<bool> acquired{false};
    int guarded = 0;
    lock.lock();
    std::thread waiter([&] {
        lock.lock();
        acquired = true;
        EXPECT_EQ(guarded, 1);  // the holder's write is visible after it unlocks
        lock.unlock();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(acquired.load());
    guarded = 1;
    lock.unlock();
    waiter.join();
    EXPECT_TRUE(acquired.load());
}

}  // namespace
}  // namespace Korvel::Thread
