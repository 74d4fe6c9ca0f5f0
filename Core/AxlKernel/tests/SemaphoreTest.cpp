#include "Core/AxlKernel/thread/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <thread>

namespace {

using namespace Zo::Thread;

TEST(SemaphoreTest, NegativeInitialCountStartsAtZero)
{
    Semaphore semaphore(-5);
    EXPECT_EQ(semaphore.GetCount(), 0);
    EXPECT_EQ(semaphore.Wait(kThreadTimeNoWait), kWaitTimeout);
}

TEST(SemaphoreTest, WaitsTakeAndPostsGiveUnits)
{
    for (bool intraProcess : {true, false}) {
        const SemaphoreParameters parameters(2, intraProcess);
        Semaphore semaphore(&parameters);
        EXPECT_EQ(semaphore.Wait(), 1);
        EXPECT_EQ(semaphore.Wait(0), 0);
        EXPECT_EQ(semaphore.Wait(0), kWaitTimeout);
        EXPECT_EQ(semaphore.Wait(GetThreadTime(10)), kWaitTimeout);
        EXPECT_EQ(semaphore.GetCount(), 0); // a timed-out wait leaves the count as it was
        EXPECT_EQ(semaphore.Post(3), 3);
        EXPECT_EQ(semaphore.Post(0), 3);
        EXPECT_EQ(semaphore.Post(-2), 3);
        EXPECT_EQ(semaphore.Wait(0), 2);
    }
}

TEST(SemaphoreTest, PostWakesABlockedWaiter)
{
    Semaphore semaphore;
    std::atomic<int> result{100};
    std::thread waiter([&] { result = semaphore.Wait(); });
    while (semaphore.GetCount() >= 0) // the waiter is counted once it blocks
        std::this_thread::yield();
    EXPECT_EQ(semaphore.Post(1), 0);
    waiter.join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(SemaphoreTest, UnitPostedAfterATimeOutIsNotLost)
{
    Semaphore semaphore;
    EXPECT_EQ(semaphore.Wait(GetThreadTime(10)), kWaitTimeout);
    EXPECT_EQ(semaphore.Post(1), 1);
    EXPECT_EQ(semaphore.Wait(0), 0);
    EXPECT_EQ(semaphore.Wait(0), kWaitTimeout);
}

TEST(SemaphoreTest, NamedSemaphoresOfOneNameShareUnits)
{
    const SemaphoreParameters parameters(0, false, "QmTestSem");
    Semaphore first(&parameters);
    Semaphore second(&parameters);
    EXPECT_EQ(first.Post(1), 1);
    EXPECT_GE(second.Wait(0), 0);
    EXPECT_EQ(first.Wait(0), kWaitTimeout);
}

TEST(SemaphoreTest, InitOnceAndConstructInPlace)
{
    Semaphore semaphore;
    const SemaphoreParameters parameters(4);
    EXPECT_FALSE(semaphore.Init(&parameters));
    EXPECT_FALSE(semaphore.Init(nullptr));

    Semaphore uninitialised(nullptr, false);
    EXPECT_EQ(uninitialised.Wait(0), kWaitFailed);
    EXPECT_TRUE(uninitialised.Init(&parameters));
    EXPECT_EQ(uninitialised.Wait(0), 3);

    EXPECT_EQ(Semaphore::Construct(nullptr), nullptr);
    alignas(Semaphore) unsigned char memory[sizeof(Semaphore)];
    Semaphore* placed = Semaphore::Construct(memory);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Post(1), 1);
    placed->~Semaphore();
}

} // namespace
