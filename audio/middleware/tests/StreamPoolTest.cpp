/*
 * Checks how a StreamPool hands out, shares, steals and frees its stream slots, and how its
 * teardown depends on the System and on reads in flight. The fixture creates the global FileSystem
 * before the System and takes them down in reverse. Acquire is given an owner pointer and a
 * callback, and the callback logs to gTaken which owners lost their slot. Pools allocate through a
 * recording allocator, whose live list shows whether a released pool has really been freed.
 */
#include "audio/middleware/core/StreamPool.h"
#include "audio/middleware/core/System.h"
#include "audio/middleware/tests/support/RecordingAllocator.h"

#include "platform/src/core/Allocator.h"
#include "platform/src/core/FileDriver.h"
#include "platform/src/core/FileSystem.h"
#include "platform/src/core/StreamBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace tz::audio::core;
using tz::audio::test::RecordingAllocator;

namespace {

// A file of zeros whose reads wait until the gate opens.
class GateDriver final : public tz::core::FileDriver
{
public:
    GateDriver() : FileDriver("gate:") {}
    // There is no state per file, so the driver serves as its own handle and the other methods
    // ignore it.
    void* Open(const char*, uint32_t, tz::core::FileHandle**) override { return this; }
    void Close(void*) override {}
    uint32_t Read(void*, void* buffer, uint32_t count) override
    {
        // Set before the wait, so the test can tell that a read is in flight. Both flags are
        // atomic because the test thread polls and sets them while this call blocks on another
        // thread.
        entered = true;
        while (!open)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::memset(buffer, 0, count);
        return count;
    }
    uint64_t Seek(void*, int64_t offset, int) override { return uint64_t(offset); }
    uint64_t GetSize(void*) override { return 1u << 20; }
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
};

// Global because the callback receives nothing but the owner. SetUp clears it so that tests do not
// see each other's entries.
std::vector<std::string> gTaken;
void Taken(void* owner) { gTaken.push_back(static_cast<const char*>(owner)); }

size_t LivePools(const RecordingAllocator& allocator)
{
    size_t n = 0;
    // Adds 1 for each match. The string must equal the name the pool is allocated under; other
    // allocations are not counted.
    for (const auto& a : allocator.Live())
        n += a.name == "tz::audio::core::StreamPool";
    return n;
}

class StreamPoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gTaken.clear();
        tz::core::FileSystemParams p;
        p.Init(0, tz::core::GetAllocator());
        ASSERT_NE(tz::core::FileSystem::Create(p), nullptr);
        mSystem = System::Create(&mAllocator, 4096);
        ASSERT_NE(mSystem, nullptr);
    }
    void TearDown() override
    {
        // Null when SetUp stopped early or when a test has already released the System itself.
        if (mSystem)
            mSystem->Release();
        tz::core::FileSystem::Destroy();
    }
    StreamPool* Make(uint32_t id, uint32_t streams, uint32_t bufferBytes = 16 * 1024)
    {
        StreamPoolParams params;
        params.mId = id;
        params.mStreamCount = streams;
        params.mBufferBytes = bufferBytes;
        params.mQueueDepth = 2;
        params.mpSystem = mSystem;
        params.mpAllocator = &mAllocator;
        return StreamPool::CreateInstance(params);
    }
    // Release is called with the System locked, and the command buffer runs after the unlock. That
    // run may free the pool, so callers must not use the pointer afterwards.
    void ReleasePool(StreamPool* pool)
    {
        mSystem->Lock();
        EXPECT_TRUE(pool->Release());
        mSystem->Unlock();
        mSystem->ExecuteCommandBuffer();
    }

    RecordingAllocator mAllocator;
    System* mSystem = nullptr;
    // Owners are told apart by address. Each array is also a terminated string, because Taken
    // reads its owner as text.
    char mA[2] = "a", mB[2] = "b", mC[2] = "c";
};

} // namespace

TEST_F(StreamPoolTest, PoolsAreFoundByIdNewestFirstAndLeaveTheListOnRelease)
{
    StreamPool* first = Make(7, 1);
    StreamPool* second = Make(7, 1);
    ASSERT_TRUE(first && second);
    // Ids need not be unique: the newer pool hides the older one until it is released.
    EXPECT_EQ(StreamPool::FindPool(7), second);
    EXPECT_EQ(StreamPool::FindPool(8), nullptr);
    ReleasePool(second);
    EXPECT_EQ(StreamPool::FindPool(7), first);
    ReleasePool(first);
    EXPECT_EQ(StreamPool::FindPool(7), nullptr);
    EXPECT_EQ(LivePools(mAllocator), 0u);
}

TEST_F(StreamPoolTest, TheLowestHolderBelowTheRequestIsStolenAfterItsOwnerIsTold)
{
    StreamPool* pool = Make(1, 2);
    ASSERT_NE(pool, nullptr);
    StreamSlot* a = pool->Acquire(10.0f, &Taken, mA);
    mSystem->AdvanceTime(1.0);
    StreamSlot* b = pool->Acquire(20.0f, &Taken, mB);
    ASSERT_TRUE(a && b && a != b);
    EXPECT_EQ(pool->Acquire(10.0f, &Taken, mC), nullptr); // not strictly below
    EXPECT_TRUE(gTaken.empty());
    // The holders have 10 and 20. A request at 10 found none strictly below it and told nobody; 15
    // beats only the 10, so slot a changes hands and its user count starts again at 1.
    EXPECT_EQ(pool->Acquire(15.0f, &Taken, mC), a);
    EXPECT_EQ(gTaken, std::vector<std::string>{"a"});
    EXPECT_EQ(a->mpOwner, mC);
    EXPECT_EQ(a->mUsers, 1);
    EXPECT_FLOAT_EQ(a->mPriority, 15.0f);
    ReleasePool(pool);
}

TEST_F(StreamPoolTest, StealingPicksTheEarlierOfEqualsAndSparesHundredOrMore)
{
    StreamPool* pool = Make(1, 2);
    ASSERT_NE(pool, nullptr);
    mSystem->AdvanceTime(2.0);
    StreamSlot* a = pool->Acquire(5.0f, &Taken, mA);
    mSystem->AdvanceTime(1.0);
    StreamSlot* b = pool->Acquire(5.0f, &Taken, mB);
    // Both holders have priority 5, so the time of acquiring decides, and a was taken one step
    // before b.
    EXPECT_EQ(pool->Acquire(6.0f, &Taken, mC), a);
    EXPECT_EQ(gTaken, std::vector<std::string>{"a"});
    pool->ReleaseSlot(a);
    pool->ReleaseSlot(b);
    // 100 is the boundary itself: from there on a holder cannot be stolen from, even by a request
    // at 1000.
    ASSERT_NE(pool->Acquire(100.0f, &Taken, mA), nullptr);
    ASSERT_NE(pool->Acquire(150.0f, &Taken, mB), nullptr);
    EXPECT_EQ(pool->Acquire(1000.0f, &Taken, mC), nullptr);
    ReleasePool(pool);
}

TEST_F(StreamPoolTest, AnOwnerSharesItsSlotAndTheStreamStopsAfterTheLastRelease)
{
    StreamPool* pool = Make(1, 2, 8 * 1024);
    ASSERT_NE(pool, nullptr);
    StreamSlot* slot = pool->Acquire(1.0f, &Taken, mA);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(pool->Acquire(1.0f, &Taken, mA), slot);
    EXPECT_EQ(slot->mUsers, 2);
    // 40000 bytes against a buffer of 8192, so the stream cannot finish by itself and its state
    // shows who stopped it. The vector must outlive the stream's use of it, which ends with the
    // second ReleaseSlot.
    std::vector<uint8_t> source(40000, 1); // more than the buffer: the stream waits for space
    ASSERT_NE(slot->mpStream->AddMemory(source.data(), source.size(), nullptr, nullptr), 0u);
    EXPECT_EQ(slot->mpStream->GetState(), 2);
    pool->ReleaseSlot(slot);
    EXPECT_EQ(slot->mInUse, 1);
    EXPECT_EQ(slot->mpStream->GetState(), 2);
    pool->ReleaseSlot(slot);
    EXPECT_EQ(slot->mInUse, 0);
    EXPECT_EQ(slot->mpStream->GetState(), 0); // stopped
    // Giving a slot back is not a theft, so the callback stays silent.
    EXPECT_TRUE(gTaken.empty());
    ReleasePool(pool);
}

TEST_F(StreamPoolTest, SlotsWithoutAStreamAreNeverHandedOut)
{
    StreamPool* pool = Make(1, 2, 32); // too small a buffer: no stream can be made
    ASSERT_NE(pool, nullptr);
    // The pool is still created, only its slots lack a stream. Acquire then returns null although
    // nobody holds a slot.
    EXPECT_EQ(pool->GetSlot(0)->mpStream, nullptr);
    EXPECT_EQ(pool->Acquire(50.0f, &Taken, mA), nullptr);
    ReleasePool(pool);
    EXPECT_EQ(LivePools(mAllocator), 0u);
}

TEST_F(StreamPoolTest, AReleasedPoolWaitsForItsReadAndSystemReleaseWaitsForThePool)
{
    GateDriver gate;
    tz::core::FileSystem::Get()->AddDevice(&gate, 0);
    StreamPool* pool = Make(3, 1);
    ASSERT_NE(pool, nullptr);
    StreamSlot* slot = pool->Acquire(1.0f, &Taken, mA);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot->mpStream->AddFile("gate:music.sns", 0, nullptr, nullptr), 0u);
    // Waits up to about five seconds for the read to begin. Releasing the pool earlier could find
    // no read in flight and free it at once.
    for (int i = 0; i < 5000 && !gate.entered; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(gate.entered);
    ReleasePool(pool);
    EXPECT_EQ(gTaken, std::vector<std::string>{"a"});
    EXPECT_EQ(StreamPool::FindPool(3), nullptr);
    // Further runs of the command buffer must not free the pool while the read can still write to
    // its memory.
    for (int i = 0; i < 3; ++i)
        mSystem->ExecuteCommandBuffer();
    EXPECT_EQ(LivePools(mAllocator), 1u); // the read is still in flight
    // The gate has to open from another thread, because the Release below blocks this one. The
    // delay gives Release time to start waiting first.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        gate.open = true;
    });
    mSystem->Release(); // returns only once the pool is freed
    // Keeps TearDown from releasing the System a second time.
    mSystem = nullptr;
    opener.join();
    EXPECT_EQ(LivePools(mAllocator), 0u);
    tz::core::FileSystem::Destroy(); // before the driver goes
}
