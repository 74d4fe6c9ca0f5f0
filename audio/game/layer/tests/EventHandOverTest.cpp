#include "audio/game/layer/EventHandOver.h"

#include "Core/AxlKernel/thread/Mutex.h"
#include "Core/AxlKernel/time/ClockSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Audio;

namespace
{

void Send(EventHandOver& handOver, uint32_t eventId)
{
    handOver.GameOutgoing().BeginEvent(eventId);
    handOver.GameOutgoing().AddInt(1, int32_t(eventId));
    handOver.GameOutgoing().EndEvent();
}

// Reads the whole taken batch, as the audio thread's event loop does.
std::vector<uint32_t> ReadBatch(EventHandOver& handOver)
{
    std::vector<uint32_t> ids;
    EventBuffer& incoming = handOver.AudioIncoming();
    while (incoming.NextEvent())
        ids.push_back(incoming.View().mEventId);
    incoming.Clear();
    handOver.BatchRead();
    return ids;
}

struct Fixture : ::testing::Test
{
    Zo::Thread::Mutex mutex;
    EventHandOver handOver{mutex};
    void SetUp() override
    {
        handOver.ResetGameSide();
        handOver.ResetAudioSide();
    }
};

} // namespace

using EventHandOverTest = Fixture;

TEST_F(EventHandOverTest, EventsOfTwoFramesGoTogetherOnceTheStalledThreadTakesTheFirstBatch)
{
    Send(handOver, 10);
    EXPECT_TRUE(handOver.HandOverToAudio());
    Send(handOver, 11); // the audio thread has not taken the first batch yet
    EXPECT_FALSE(handOver.HandOverToAudio());
    Send(handOver, 12);
    EXPECT_FALSE(handOver.HandOverToAudio());

    ASSERT_TRUE(handOver.TakeBatch());
    EXPECT_FALSE(handOver.ToAudioPending());
    EXPECT_EQ(ReadBatch(handOver), (std::vector<uint32_t>{10}));
    EXPECT_FALSE(handOver.TakeBatch()); // nothing waits

    Send(handOver, 13);
    EXPECT_TRUE(handOver.HandOverToAudio());
    ASSERT_TRUE(handOver.TakeBatch());
    EXPECT_EQ(ReadBatch(handOver), (std::vector<uint32_t>{11, 12, 13}));
    EXPECT_FALSE(handOver.HandOverToAudio()); // an empty frame hands nothing over
}

TEST_F(EventHandOverTest, NotificationsBeyondTheTimeSliceWaitForTheNextFrame)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    for (uint32_t i = 0; i < 1000; ++i)
        Send(handOver, 0x1000 + i);
    handOver.GameOutgoing().Swap(handOver.AudioOutgoing()); // written on the audio thread
    EXPECT_TRUE(handOver.PostNotifications());
    EXPECT_FALSE(handOver.PostNotifications());
    ASSERT_TRUE(handOver.TakeNotifications());
    EXPECT_FALSE(handOver.ToGamePending());

    struct Reader
    {
        Zo::Time::cManualClock* clock;
        uint32_t next;
    } reader{&clock, 0x1000};
    auto handle = [](void* context, EventView& notification) {
        Reader& r = *static_cast<Reader*>(context);
        EXPECT_EQ(notification.mEventId, r.next++);
        r.clock->Advance(10'000); // 10 us a notification
    };
    // The clock is read before notifications 3, 7, 11...: at 51 it reads 510 us, past 500.
    EXPECT_EQ(handOver.ReadNotifications(500, handle, &reader), 51u);
    EXPECT_EQ(handOver.GameIncoming().UnreadCount(), 949u);
    EXPECT_FALSE(handOver.TakeNotifications()); // the rest is still being read
    uint32_t total = 51;
    while (!handOver.GameIncoming().IsEmpty())
        total += handOver.ReadNotifications(500, handle, &reader);
    EXPECT_EQ(total, 1000u);
}

TEST_F(EventHandOverTest, FlushWaitsUntilTheBatchIsReadAcrossSeveralPasses)
{
    handOver.Flush(); // no audio thread yet: returns at once and keeps the events
    Send(handOver, 1);
    handOver.Flush();
    EXPECT_FALSE(handOver.ToAudioPending());
    EXPECT_FALSE(handOver.GameOutgoing().IsEmpty());
    for (uint32_t i = 2; i <= 6; ++i)
        Send(handOver, i);

    handOver.SetAudioThreadStarted(true);
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> read{0};
    std::thread audio([&] {
        // One event a pass, the batch counted only when read to its end.
        while (!stop.load())
        {
            handOver.TakeBatch();
            EventBuffer& incoming = handOver.AudioIncoming();
            if (incoming.NextEvent())
            {
                read.fetch_add(1);
                if (incoming.UnreadCount() == 0)
                {
                    incoming.Clear();
                    handOver.BatchRead();
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    handOver.Flush();
    EXPECT_EQ(read.load(), 6u);
    EXPECT_EQ(handOver.BatchesRead(), 1u);
    stop.store(true);
    audio.join();
}
