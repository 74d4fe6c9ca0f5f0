#include "app/kernel/ObjectPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct Record
{
    uint32_t mHandle; // the pool's word
    uint32_t mPayload;
};

class ObjectPool : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(mPool.Init(sizeof(Record), 16, "Test/cObjectPoolT/Record")); }

    Record* At(uint32_t handle) { return static_cast<Record*>(mPool.Find(handle)); }

    cObjectPoolT mPool;
};

TEST_F(ObjectPool, HandsOutZeroedRecordsUnderLiveHandles)
{
    const uint32_t first = mPool.Alloc();
    ASSERT_NE(first, 0u);
    EXPECT_EQ(first & 0xFFFF, 0u);
    Record* record = At(first);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->mHandle, first);
    EXPECT_EQ(record->mPayload, 0u);
    EXPECT_EQ(mPool.At(first), record);
    EXPECT_EQ(mPool.Find(0), nullptr); // slot 0 exists, handle 0 never resolves
    EXPECT_EQ(mPool.Find((first & 0xFFFF0000) | 5), nullptr); // above the high-water mark
}

TEST_F(ObjectPool, ReuseChangesTheSerial)
{
    const uint32_t first = mPool.Alloc();
    At(first)->mPayload = 77;
    mPool.Free(first);
    EXPECT_EQ(mPool.Find(first), nullptr);
    const uint32_t second = mPool.Alloc();
    EXPECT_EQ(second & 0xFFFF, first & 0xFFFF);
    EXPECT_NE(second >> 16, first >> 16);
    EXPECT_EQ(mPool.Find(first), nullptr);
    EXPECT_EQ(At(second)->mPayload, 0u);
    EXPECT_EQ(mPool.GetUsedCount(), 1u);
}

TEST_F(ObjectPool, FreeingAStaleHandleChangesNothing)
{
    const uint32_t first = mPool.Alloc();
    mPool.Free(first);
    const uint32_t second = mPool.Alloc();
    mPool.Free(first); // stale: must not put the live slot back on the free list
    EXPECT_NE(mPool.Find(second), nullptr);
    EXPECT_EQ(mPool.GetUsedCount(), 1u);
    EXPECT_EQ(mPool.Alloc() & 0xFFFF, 1u);
}

TEST(ObjectPoolLimits, FullPoolAndBadSetUp)
{
    cObjectPoolT pool;
    ASSERT_TRUE(pool.Init(8, 4, "Test"));
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(pool.Alloc(), 0u);
    EXPECT_EQ(pool.Alloc(), 0u);

    cObjectPoolT bad;
    EXPECT_FALSE(bad.Init(2, 4, "Test"));     // no room for the pool's word
    EXPECT_FALSE(bad.Init(8, 65536, "Test")); // slots are 16-bit
    EXPECT_FALSE(bad.Init(8, 0, "Test"));
    EXPECT_EQ(bad.Alloc(), 0u);
}

TEST_F(ObjectPool, WantedHandleBeyondTheMark)
{
    const uint32_t wanted = 0x00070005;
    EXPECT_EQ(mPool.Alloc(&wanted), wanted);
    EXPECT_EQ(At(wanted)->mHandle, wanted);
    EXPECT_EQ(mPool.GetHighWater(), 6u);
    EXPECT_EQ(mPool.GetFreeHead(), 4);
    // Slots 4, 3, 2, 1, 0 are on the free list, in that order.
    for (uint32_t slot : {4u, 3u, 2u, 1u, 0u})
        EXPECT_EQ(mPool.Alloc() & 0xFFFF, slot);
    EXPECT_EQ(mPool.Alloc() & 0xFFFF, 6u);
}

TEST_F(ObjectPool, WantedHandleBelowTheMark)
{
    const uint32_t a = mPool.Alloc();
    const uint32_t b = mPool.Alloc();
    const uint32_t c = mPool.Alloc();
    mPool.Free(b);
    mPool.Free(a);

    const uint32_t taken = a; // slot 0 again, but a live slot (2) is refused
    const uint32_t used = (0x1234u << 16) | (c & 0xFFFF);
    EXPECT_EQ(mPool.Alloc(&used), 0u);
    EXPECT_EQ(mPool.GetUsedCount(), 1u);
    EXPECT_EQ(mPool.Find(c), mPool.At(c));

    const uint32_t wanted = (0x4321u << 16) | (b & 0xFFFF);
    EXPECT_EQ(mPool.Alloc(&wanted), wanted); // unlinked from the middle of the list
    EXPECT_EQ(mPool.Alloc(&taken), taken);   // and from its head
    EXPECT_EQ(mPool.GetFreeHead(), -1);
    EXPECT_EQ(mPool.Alloc() & 0xFFFF, 3u);

    const uint32_t outOfRange = 0x00010010;
    EXPECT_EQ(mPool.Alloc(&outOfRange), 0u);
}

TEST_F(ObjectPool, IterationSkipsFreeSlots)
{
    uint32_t handles[4];
    for (uint32_t& handle : handles) {
        handle = mPool.Alloc();
        At(handle)->mPayload = handle & 0xFFFF;
    }
    mPool.Free(handles[2]);
    std::vector<uint32_t> seen;
    int32_t index = 0;
    while (void* record = mPool.Next(index)) {
        seen.push_back(static_cast<Record*>(record)->mPayload);
        mPool.Free(static_cast<Record*>(record)->mHandle); // freeing the given record is allowed
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 3}));
    EXPECT_EQ(mPool.GetUsedCount(), 0u);
}

TEST(ObjectPoolWalk, SkipsRunsOfFreeSlotsAcrossWholeWordsOfSlots)
{
    cObjectPoolT pool;
    ASSERT_TRUE(pool.Init(sizeof(Record), 300, "Test/cObjectPoolT/Record"));
    std::vector<uint32_t> handles;
    for (int i = 0; i < 300; ++i)
        handles.push_back(pool.Alloc());
    // Kept: both ends of the first 64 slots, the start of the next 64, one slot past two
    // empty runs of 64, and the last slot.
    const std::vector<uint32_t> kept = {0, 63, 64, 200, 299};
    for (uint32_t slot = 0; slot < 300; ++slot)
        if (std::find(kept.begin(), kept.end(), slot) == kept.end())
            pool.Free(handles[slot]);
    std::vector<uint32_t> seen;
    int32_t index = 0;
    while (void* record = pool.Next(index))
        seen.push_back(static_cast<Record*>(record)->mHandle & 0xFFFF);
    EXPECT_EQ(seen, kept);
    EXPECT_EQ(index, -1);
    // A slot taken again under a wanted handle, and a cleared pool.
    const uint32_t wanted = (handles[130] & 0xFFFF0000u) + 0x10000u + 130;
    ASSERT_EQ(pool.Alloc(&wanted), wanted);
    index = 65;
    ASSERT_NE(pool.Next(index), nullptr);
    EXPECT_EQ(index, 131);
    pool.Clear();
    index = 0;
    EXPECT_EQ(pool.Next(index), nullptr);
}

// The visiting walk meets what a Next walk meets, with the pool changing under it.
TEST(ObjectPoolWalk, VisitingWalkSkipsFreeWordsAndSeesChangesAhead)
{
    cObjectPoolT pool;
    ASSERT_TRUE(pool.Init(sizeof(Record), 300, "Test/cObjectPoolT/Record"));
    std::vector<uint32_t> handles;
    for (int i = 0; i < 300; ++i)
        handles.push_back(pool.Alloc());
    const std::vector<uint32_t> kept = {0, 5, 63, 64, 70, 200, 299};
    for (uint32_t slot = 0; slot < 300; ++slot)
        if (std::find(kept.begin(), kept.end(), slot) == kept.end())
            pool.Free(handles[slot]);
    std::vector<uint32_t> seen;
    uint32_t behind = 0;
    pool.ForEachUsed([&](void* record) {
        const uint32_t handle = static_cast<Record*>(record)->mHandle;
        const uint32_t slot = handle & 0xFFFF;
        seen.push_back(slot);
        if (slot == 0) {
            pool.Free(handles[5]); // ahead, same word: not met
            const uint32_t ahead = (handles[40] & 0xFFFF0000u) + 0x10000u + 40;
            ASSERT_EQ(pool.Alloc(&ahead), ahead); // ahead, same word: met
        }
        if (slot == 63) {
            pool.Free(handle); // the visited record itself
            pool.Free(handles[70]); // ahead, next word: not met
            const uint32_t nextWord = (handles[100] & 0xFFFF0000u) + 0x10000u + 100;
            ASSERT_EQ(pool.Alloc(&nextWord), nextWord); // a word that was empty: met
        }
        if (slot == 100) {
            behind = (handles[10] & 0xFFFF0000u) + 0x10000u + 10;
            ASSERT_EQ(pool.Alloc(&behind), behind); // behind: not met
        }
    });
    EXPECT_EQ(seen, (std::vector<uint32_t>{0, 40, 63, 64, 100, 200, 299}));
    EXPECT_NE(pool.Find(behind), nullptr);

    // Releasing the pool from inside ends the walk.
    seen.clear();
    pool.ForEachUsed([&](void* record) {
        seen.push_back(static_cast<Record*>(record)->mHandle & 0xFFFF);
        pool.Release();
    });
    EXPECT_EQ(seen, (std::vector<uint32_t>{0}));
}

TEST_F(ObjectPool, ClearKeepsTheSerialCounting)
{
    const uint32_t before = mPool.Alloc();
    mPool.Clear();
    const uint32_t after = mPool.Alloc();
    EXPECT_EQ(after & 0xFFFF, before & 0xFFFF);
    EXPECT_NE(after, before);
    EXPECT_EQ(mPool.Find(before), nullptr);
}

TEST(ObjectPoolSerials, PoolsStart256Apart)
{
    cObjectPoolT a;
    cObjectPoolT b;
    ASSERT_TRUE(a.Init(4, 2, "Test"));
    ASSERT_TRUE(b.Init(4, 2, "Test"));
    EXPECT_EQ(b.GetSerial() - a.GetSerial(), 256u);
    EXPECT_EQ(a.GetSerial() % 256, 0u);
    EXPECT_GE(a.GetSerial(), 119u * 256);
    // The first handle of a pool carries the serial + 1.
    const uint32_t handle = a.Alloc();
    EXPECT_EQ(handle >> 16, a.GetSerial() & 0xFFFF);
}

TEST(ObjectPoolSerials, ReleaseTwiceIsHarmless)
{
    cObjectPoolT pool;
    ASSERT_TRUE(pool.Init(4, 2, "Test"));
    pool.Release();
    pool.Release();
    EXPECT_EQ(pool.Alloc(), 0u);
}

} // namespace
