// The stream queue: per-channel reading, the move from queued to in-decoder frames once
// every channel has read an entry, release notices after mixing, and a full ring.
#include "audio/middleware/sfx4/StreamQueue.h"

#include "audio/middleware/sfx4/Sfx4Errors.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tz::audio::sfx4 {
namespace {

// Receives what the two callbacks report. The queue hands its address back as the user pointer, so
// the captureless lambdas in SetUp can reach it.
struct Log
{
    std::vector<std::pair<const void*, uint32_t>> released;
    std::vector<uint32_t> consumed;
};

class StreamQueueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two slots: the fixture's queue takes slot 0, which leaves one for the slot-limit test.
        mQueues.Reset(2);
        mQueue = mQueues.Register(
            [](void* user, const void* chunk, uint32_t bytes) { static_cast<Log*>(user)->released.push_back({chunk, bytes}); },
            [](void* user, uint32_t frames) { static_cast<Log*>(user)->consumed.push_back(frames); }, &mLog, mEntries,
            4, 2);
        ASSERT_EQ(mQueue, 0);
    }
    // The tag is an offset into mBytes that makes each entry recognisable by its pointers. Channel
    // 1 starts one byte after channel 0, so tags go up in twos to keep entries apart. The chunk
    // size is 100 + tag.
    QueueEntry Entry(uint32_t frames, int tag)
    {
        QueueEntry e;
        e.frames = frames;
        e.data[0] = mBytes + tag;
        e.data[1] = mBytes + tag + 1;
        e.bytes[0] = e.bytes[1] = 2;
        e.chunk = mBytes + tag;
        e.chunkBytes = 100 + tag;
        return e;
    }

    StreamQueues mQueues;
    // The ring's storage belongs to the caller. Of four entries only three can be in use at once.
    QueueEntry mEntries[4];
    uint8_t mBytes[16] = {};
    Log mLog;
    int32_t mQueue = -1;
};

TEST_F(StreamQueueTest, EntriesMoveToTheDecodersOnceEveryChannelHasReadThem)
{
    ASSERT_EQ(mQueues.Push(mQueue, Entry(100, 0)), 0);
    // The flag travels in the frame count but is not counted: 100 + 50 gives the 150 below, and
    // the block read later reports 50 frames with `continued` set.
    ASSERT_EQ(mQueues.Push(mQueue, Entry(50 | kContinuationBit, 2)), 1);
    EXPECT_EQ(mQueues.QueuedFrames(mQueue), 150u);
    EXPECT_EQ(mQueues.FramesAvailable(mQueue, 1), 150u);

    StreamBlock block;
    ASSERT_TRUE(mQueues.NextStreamBlock(mQueue, 0, block));
    EXPECT_EQ(block.data, mBytes + 0);
    EXPECT_EQ(block.frames, 100u);
    EXPECT_FALSE(block.continued);
    EXPECT_EQ(mQueues.QueuedFrames(mQueue), 150u); // channel 1 has not read it
    ASSERT_TRUE(mQueues.NextStreamBlock(mQueue, 1, block));
    EXPECT_EQ(block.data, mBytes + 1);
    // The slower channel decides: once channel 1 has read the entry too, its 100 frames move from
    // queued to in-decoder.
    EXPECT_EQ(mQueues.QueuedFrames(mQueue), 50u);
    EXPECT_EQ(mQueues.InDecoderFrames(mQueue), 100u);
    ASSERT_TRUE(mQueues.NextStreamBlock(mQueue, 0, block));
    EXPECT_TRUE(block.continued);
    EXPECT_EQ(block.frames, 50u);
    // Channel 0 has taken both entries, although the second is still queued for channel 1.
    EXPECT_FALSE(mQueues.NextStreamBlock(mQueue, 0, block));

    // Only the last channel reports consumption; notices wait for delivery.
    mQueues.ReleaseStreamFrames(mQueue, 0, 60);
    mQueues.ReleaseStreamFrames(mQueue, 1, 60);
    EXPECT_EQ(mQueues.InDecoderFrames(mQueue), 40u);
    // A channel's taken blocks stay available until it releases their frames: channel 0 took
    // 150 and released 60, channel 1 holds 40 of its first block and 50 still queued.
    EXPECT_EQ(mQueues.FramesAvailable(mQueue, 0), 90u);
    EXPECT_EQ(mQueues.FramesAvailable(mQueue, 1), 90u);
    // More than the 90 frames channel 0 still holds; the count stops at zero instead of wrapping.
    mQueues.ReleaseStreamFrames(mQueue, 0, 500);
    EXPECT_EQ(mQueues.FramesAvailable(mQueue, 0), 0u);
    EXPECT_TRUE(mLog.released.empty());
    mQueues.DeliverNotices();
    // Only the first entry is released, because channel 1 never read the second. The 100 reported
    // with it is the chunk's byte size, 100 + tag 0.
    ASSERT_EQ(mLog.released.size(), 1u);
    EXPECT_EQ(mLog.released[0].first, mBytes + 0);
    EXPECT_EQ(mLog.released[0].second, 100u);
    // Channel 0's releases of 60 and 500 leave no trace; the single 60 is channel 1's.
    EXPECT_EQ(mLog.consumed, std::vector<uint32_t>{60});
}

// An entry's place is reusable only after two steps: every channel has read it, and its release
// notice has been delivered. Until then Push answers kBusy and leaves the ring as it was.
TEST_F(StreamQueueTest, AFullRingRefusesUntilEntriesAreReleased)
{
    ASSERT_GE(mQueues.Push(mQueue, Entry(10, 0)), 0);
    ASSERT_GE(mQueues.Push(mQueue, Entry(10, 2)), 0);
    ASSERT_GE(mQueues.Push(mQueue, Entry(10, 4)), 0);
    EXPECT_EQ(mQueues.FreeEntries(mQueue), 0);
    EXPECT_EQ(mQueues.Push(mQueue, Entry(10, 6)), kBusy);
    StreamBlock block;
    ASSERT_TRUE(mQueues.NextStreamBlock(mQueue, 0, block));
    EXPECT_EQ(mQueues.Push(mQueue, Entry(10, 6)), kBusy); // channel 1 still holds three
    ASSERT_TRUE(mQueues.NextStreamBlock(mQueue, 1, block));
    EXPECT_EQ(mQueues.Push(mQueue, Entry(10, 6)), kBusy); // its release is not delivered yet
    mQueues.DeliverNotices();
    EXPECT_EQ(mQueues.FreeEntries(mQueue), 1);
    EXPECT_GE(mQueues.Push(mQueue, Entry(10, 6)), 0);
}

TEST_F(StreamQueueTest, BadQueuesAndTheSlotLimit)
{
    EXPECT_EQ(mQueues.Push(5, Entry(1, 0)), kNoSuchObject);
    StreamBlock block;
    EXPECT_FALSE(mQueues.NextStreamBlock(-1, 0, block));
    EXPECT_EQ(mQueues.FramesAvailable(7, 0), 0u);
    QueueEntry more[4];
    // Null callbacks are accepted, and the array can serve several calls because nothing is pushed
    // to these queues.
    EXPECT_EQ(mQueues.Register(nullptr, nullptr, nullptr, more, 4, 1), 1);
    EXPECT_EQ(mQueues.Register(nullptr, nullptr, nullptr, more, 4, 1), kNoFreeSlot);
    mQueues.Unregister(1);
    // Slot 1 is free again, yet a queue of seven channels is refused with the same code.
    EXPECT_EQ(mQueues.Register(nullptr, nullptr, nullptr, more, 4, 7), kNoFreeSlot);
}

} // namespace
} // namespace tz::audio::sfx4
