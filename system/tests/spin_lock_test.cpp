#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "system/SpinLock.h"

namespace Korvel::Thread {
namespace {

// The byte plug-ins lock with their own code: 0 free, 1 held. Each lock() below is called only
// after its byte was seen free, so a fault fails the test instead of hanging it.
unsigned char Byte(const SpinLock& lock) { return *reinterpret_cast<const unsigned char*>(&lock); }

TEST(SpinLock, IsOneByteSoLocksCanSitInAdjacentBytes) {
    struct Two {
        SpinLock a;
        SpinLock b;
    };
    static_assert(sizeof(Two) == 2 && alignof(Two) == 1);
    Two two;
    std::lock_guard<SpinLock> first(two.a);
    ASSERT_EQ(Byte(two.b), 0);  // the neighbour's byte is untouched
    std::lock_guard<SpinLock> second(two.b);
    EXPECT_EQ(Byte(two.a), 1);
    EXPECT_EQ(Byte(two.b), 1);
}

TEST(SpinLock, NewLockIsFreeAndUnlockOfAFreeLockKeepsItFree) {
    // Built over a byte that reads as held, so only the constructor can make it free.
    unsigned char storage = 1;
    SpinLock& lock = *new (&storage) SpinLock;
    ASSERT_EQ(Byte(lock), 0);
    lock.lock();
    EXPECT_EQ(Byte(lock), 1);
    lock.unlock();
    EXPECT_EQ(Byte(lock), 0);
    lock.unlock();
    ASSERT_EQ(Byte(lock), 0);
    lock.lock();
    EXPECT_EQ(Byte(lock), 1);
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
