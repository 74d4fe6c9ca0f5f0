/*
 * Checks the counts that ReadWriteMutex returns from Lock and Unlock, and that a blocked writer
 * enters before a blocked reader.
 */
#include "Core/AxlKernel/thread/ReadWriteMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using Zo::Thread::ReadWriteMutex;

TEST(ReadWriteMutexTest, CountsReadersAndReportsWhatIsLeft)
{
    ReadWriteMutex lock("shared");
    EXPECT_EQ(lock.Lock(ReadWriteMutex::kRead), 1);
    EXPECT_EQ(lock.Lock(ReadWriteMutex::kRead), 2);
    // Mode 7 is refused with 0 and adds no holder: the Unlocks that follow still count down 1, 0.
    EXPECT_EQ(lock.Lock(7), 0);
    EXPECT_EQ(lock.Unlock(), 1);
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_EQ(lock.Lock(ReadWriteMutex::kWrite), 1);
    EXPECT_TRUE(lock.IsWriteLocked());
    EXPECT_EQ(lock.Lock(ReadWriteMutex::kRead, Zo::Thread::GetThreadTime(10)), Zo::Thread::kWaitTimeout)
        << "a second reader on the same thread must not enter while the writer holds it";
    EXPECT_EQ(lock.Unlock(), 0);
    EXPECT_FALSE(lock.IsWriteLocked());
}

TEST(ReadWriteMutexTest, WaitingWriterGoesBeforeWaitingReaders)
{
    ReadWriteMutex lock;
    ASSERT_EQ(lock.Lock(ReadWriteMutex::kWrite), 1);
    std::atomic<int> order{0};
    // Plain ints suffice: each is written by one thread and read after that thread is joined.
    int writerAt = 0;
    int readerAt = 0;
    std::thread reader([&] {
        lock.Lock(ReadWriteMutex::kRead);
        readerAt = ++order;
        lock.Unlock();
    });
    std::thread writer([&] {
        lock.Lock(ReadWriteMutex::kWrite);
        writerAt = ++order;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lock.Unlock();
    });
    // Gives both threads time to block in Lock while this thread still holds the write lock, so
    // that the Unlock has to choose between them.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    lock.Unlock();
    reader.join();
    writer.join();
    EXPECT_EQ(writerAt, 1);
    EXPECT_EQ(readerAt, 2);
}
