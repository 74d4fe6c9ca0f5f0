/*
 * Checks the lock's return values, a count of holds or -2 on timeout, with short-lived threads
 * competing against the test thread.
 */
#include "app/resources/package/RWLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(RWLockTest, ReadersShareAndWritersExclude)
{
    RWLock lock;
    EXPECT_EQ(lock.Lock(RWLock::kRead), 1);
    EXPECT_EQ(lock.Lock(RWLock::kRead), 2);
    // An unknown mode returns 0 and adds no hold, as the later unlocks counting down to 1 and 0
    // confirm.
    EXPECT_EQ(lock.Lock(3), 0);
    std::atomic<int32_t> writer{-1};
    std::thread thread([&] { writer = lock.Lock(RWLock::kWrite, Zo::Thread::GetThreadTime(50)); });
    thread.join();
    EXPECT_EQ(writer, -2);
    EXPECT_EQ(lock.Unlock(), 1);
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_EQ(lock.Lock(RWLock::kWrite), 1);
    EXPECT_TRUE(lock.IsWriteLocked());
    EXPECT_EQ(lock.Unlock(), 0);
}

TEST(RWLockTest, ReaderWaitsForTheWriter)
{
    RWLock lock;
    ASSERT_EQ(lock.Lock(RWLock::kWrite), 1);
    std::atomic<int32_t> timedOut{0};
    std::thread impatient([&] { timedOut = lock.Lock(RWLock::kRead, Zo::Thread::GetThreadTime(30)); });
    impatient.join();
    EXPECT_EQ(timedOut, -2);

    std::atomic<bool> entered{false};
    std::thread reader([&] {
        lock.Lock(RWLock::kRead);
        entered = true;
        lock.Unlock();
    });
    // Gives the reader time to get in wrongly; a thread that starts late leaves the flag false as
    // well, so slowness cannot fail the check.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
    lock.Unlock();
    reader.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(lock.GetReaderCount(), 0);
}
