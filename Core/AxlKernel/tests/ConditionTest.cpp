#include "Core/AxlKernel/thread/Condition.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace Zo::Thread;

TEST(ConditionTest, SignalWithoutWaitersDoesNothing)
{
    Condition condition;
    Mutex mutex;
    EXPECT_TRUE(condition.Signal(false));
    EXPECT_TRUE(condition.Signal(true));
    ASSERT_EQ(mutex.Lock(), 1);
    EXPECT_EQ(condition.Wait(&mutex, GetThreadTime(10)), kWaitTimeout);
    EXPECT_EQ(mutex.GetLockCount(), 1); // held again after the wait
    EXPECT_EQ(mutex.Unlock(), 0);
}

TEST(ConditionTest, SignalWakesAWaiter)
{
    Condition condition;
    Mutex mutex;
    bool ready = false;
    bool waiting = false;
    int result = 100;
    std::thread waiter([&] {
        mutex.Lock();
        waiting = true; // the wait below gives the mutex back only once it waits
        while (!ready)
            result = condition.Wait(&mutex);
        mutex.Unlock();
    });
    // Signal only once the waiter waits (a busy machine may start it late).
    for (;;) {
        mutex.Lock();
        if (waiting)
            break;
        mutex.Unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ready = true;
    EXPECT_TRUE(condition.Signal(false));
    mutex.Unlock();
    waiter.join();
    EXPECT_EQ(result, 0);
}

TEST(ConditionTest, BroadcastWakesOnlyThoseAlreadyWaiting)
{
    constexpr int kWaiters = 4;
    Condition condition;
    Mutex mutex;
    int entered = 0;
    int woken = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&] {
            mutex.Lock();
            ++entered;
            if (condition.Wait(&mutex) == 0)
                ++woken;
            mutex.Unlock();
        });
    }
    for (;;) { // once a waiter is counted under the mutex, it is inside Wait
        mutex.Lock();
        const bool all = entered == kWaiters;
        mutex.Unlock();
        if (all)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(condition.Signal(true));
    int late = 100;
    std::thread latecomer([&] {
        mutex.Lock();
        late = condition.Wait(&mutex, GetThreadTime(30));
        mutex.Unlock();
    });
    for (std::thread& waiter : waiters)
        waiter.join();
    latecomer.join();
    EXPECT_EQ(woken, kWaiters);
    EXPECT_EQ(late, kWaitTimeout);
}

TEST(ConditionTest, WaitWithoutHoldingTheMutexLeavesNoPhantomWaiter)
{
    Condition condition;
    Mutex mutex;
    EXPECT_EQ(condition.Wait(&mutex, 0), -1);
    // A waiter left counted would make this signal post a unit that the next wait takes.
    EXPECT_TRUE(condition.Signal(false));
    ASSERT_EQ(mutex.Lock(), 1);
    EXPECT_EQ(condition.Wait(&mutex, GetThreadTime(10)), kWaitTimeout);
    EXPECT_EQ(mutex.Unlock(), 0);
}

} // namespace
