/*
 * Exercises a recursive mutex, where Lock returns the new nesting depth or a wait code and Unlock
 * returns the depth left or -1. Contention comes from a helper that holds the mutex on a second
 * thread, since a Lock on the owning thread would just nest. Timed waits take an absolute deadline
 * on the tick count, which the last test drives with a manual clock. A helper must be declared
 * after its mutex, so that it is destroyed, and its thread joined, first.
 */
#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/thread/Semaphore.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

using namespace Zo::Thread;

// Holds a mutex on another thread until Release (or after holdFor, when given).
class cHolder
{
public:
    explicit cHolder(Mutex& mutex, std::chrono::milliseconds holdFor = std::chrono::milliseconds(-1))
    {
        // Started in the body, not the initialiser list: mThread is declared before the two flags,
        // so an earlier start could let the thread touch them before they are initialised.
        mThread = std::thread([this, &mutex, holdFor] {
            mutex.Lock();
            mLocked = true;
            if (holdFor.count() >= 0)
                std::this_thread::sleep_for(holdFor);
            else
                while (!mRelease)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mutex.Unlock();
        });
        // Returning only once the lock is held lets a test count on contention from its next line.
        while (!mLocked)
            std::this_thread::yield();
    }
    ~cHolder()
    {
        // A holder with a holdFor never looks at this flag, so the join then lasts until its sleep
        // is over.
        mRelease = true;
        mThread.join();
    }

private:
    std::thread mThread;
    std::atomic<bool> mLocked{false};
    std::atomic<bool> mRelease{false};
};

TEST(MutexTest, NestedLocksAreCounted)
{
    Mutex mutex;
    EXPECT_EQ(mutex.Lock(), 1);
    EXPECT_EQ(mutex.Lock(0), 2);
    EXPECT_TRUE(mutex.HasLock());
    EXPECT_EQ(mutex.Unlock(), 1);
    EXPECT_EQ(mutex.Unlock(), 0);
    EXPECT_FALSE(mutex.HasLock());
}

TEST(MutexTest, LockHeldElsewhereTimesOut)
{
    for (bool intraProcess : {true, false}) {
        const MutexParameters parameters(intraProcess);
        Mutex mutex(&parameters);
        cHolder holder(mutex);
        EXPECT_EQ(mutex.Lock(kThreadTimeNoWait), kWaitTimeout);
        // A deadline 1000 ticks back must time out like the no-wait value, not be taken for a very
        // long wait.
        const ThreadTime past = Zo::Time::GetTickCount() - 1000;
        EXPECT_EQ(mutex.Lock(past), kWaitTimeout);
        EXPECT_EQ(mutex.Lock(GetThreadTime(20)), kWaitTimeout);
        EXPECT_EQ(mutex.GetLockCount(), 1); // the holder's
    }
}

TEST(MutexTest, UnlockByANonOwnerIsRefused)
{
    Mutex mutex;
    EXPECT_EQ(mutex.Unlock(), -1);
    {
        cHolder holder(mutex);
        EXPECT_EQ(mutex.Unlock(), -1);
        EXPECT_EQ(mutex.GetLockCount(), 1);
    }
    EXPECT_EQ(mutex.Lock(0), 1);
    EXPECT_EQ(mutex.Unlock(), 0);
}

TEST(MutexTest, WaiterGetsTheLockWhenReleased)
{
    Mutex mutex;
    cHolder holder(mutex, std::chrono::milliseconds(20));
    // The ten seconds are only an upper bound; the holder lets go after about 20 ms.
    EXPECT_EQ(mutex.Lock(GetThreadTime(10'000)), 1);
    EXPECT_EQ(mutex.Unlock(), 0);
}

TEST(MutexTest, NamedMutexesOfOneNameAreOneLock)
{
    const MutexParameters shared(false, "QmTestShared");
    const MutexParameters other(false, "QmTestOther");
    Mutex first(&shared);
    Mutex second(&shared);
    Mutex third(&other);
    cHolder holder(first);
    // Called on the thread that doesn't own the lock: first and second are separate objects, but
    // the shared name makes the holder's lock block both.
    EXPECT_EQ(second.Lock(0), kWaitTimeout);
    EXPECT_EQ(third.Lock(0), 1);
    EXPECT_EQ(third.Unlock(), 0);

    // A name held by a mutex is not a semaphore's.
    const SemaphoreParameters semaphore(0, false, "QmTestShared");
    Semaphore clash(&semaphore);
    // The constructor returns no result, so the name conflict shows up in the first Post.
    EXPECT_EQ(clash.Post(1), -1);
}

TEST(MutexTest, ParametersKeepFifteenCharacters)
{
    const MutexParameters parameters(false, "ABCDEFGHIJKLMNOPQRS");
    EXPECT_STREQ(parameters.mName, "ABCDEFGHIJKLMNO");
    EXPECT_FALSE(parameters.mIntraProcess);
    EXPECT_STREQ(MutexParameters(true, nullptr).mName, "");
}

TEST(MutexTest, UninitialisedMutexFailsUntilInit)
{
    // The false argument leaves the mutex without initialisation, and a refused Init(nullptr)
    // doesn't prevent a later Init from succeeding.
    Mutex mutex(nullptr, false);
    EXPECT_EQ(mutex.Lock(0), kWaitFailed);
    EXPECT_FALSE(mutex.Init(nullptr));
    const MutexParameters parameters;
    EXPECT_TRUE(mutex.Init(&parameters));
    EXPECT_EQ(mutex.Lock(0), 1);
    EXPECT_EQ(mutex.Unlock(), 0);
}

TEST(MutexTest, DeadlineAfterTheTickCountWrapsStillWaits)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scope(clock);
    // 16 ticks below the 32-bit wrap, so a deadline 10,000 ticks ahead comes out as 9,984.
    clock.SetTickCount(0xFFFFFFF0u);
    Mutex mutex;
    {
        // The deadline wraps to a small number; an unsigned comparison would call it passed.
        cHolder holder(mutex, std::chrono::milliseconds(20));
        EXPECT_EQ(mutex.Lock(GetThreadTime(10'000)), 1);
        EXPECT_EQ(mutex.Unlock(), 0);
    }
    {
        // Virtual time stands still: the wait still ends once its real budget is spent.
        cHolder holder(mutex);
        EXPECT_EQ(mutex.Lock(GetThreadTime(20)), kWaitTimeout);
    }
}

} // namespace
