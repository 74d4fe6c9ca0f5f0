// The audio pass and the system properties: output modes, mute reasons, the update list's pass
// step, and notifications that return internal handles and go on to the game.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Audio;

namespace
{

class cStepRecorder final : public IUpdatable
{
public:
    void AddRef() override { ++mRefs; }
    void Release() override { --mRefs; }
    void Update(float time, float step) override { mCalls.push_back({time, step}); }
    int mRefs = 0;
    std::vector<std::pair<float, float>> mCalls;
};

struct Fixture
{
    Fixture()
    {
    }
    AudioSystem system;
};

} // namespace

TEST(AudioUpdate, OutputModeSetsTheChannelCount)
{
    struct Case
    {
        float mValue;
        float mMode;
        uint32_t mChannels;
    };
    for (const Case c : {Case{0.0f, 0.0f, 1}, Case{1.0f, 1.0f, 2}, Case{2.0f, 2.0f, 4}, Case{3.0f, 3.0f, 6},
                         Case{5.0f, 1.0f, 2}, Case{2.5f, 1.0f, 2}})
    {
        Fixture f;
        f.system.SetSystemProperty(0x0435B383, 0.0f);
        f.system.SetSystemProperty(0x0435B383, c.mValue);
        EXPECT_EQ(f.system.OutputMode(), c.mMode) << c.mValue;
        EXPECT_EQ(f.system.GetOutputChannels(), c.mChannels) << c.mValue;
        float stored = -1.0f;
        EXPECT_TRUE(f.system.GetSystemProperty(0x0435B383, stored));
        EXPECT_EQ(stored, c.mValue); // the map keeps the value as given
    }
}

TEST(AudioUpdate, MuteReasons)
{
    Fixture f;
    f.system.SetSystemProperty(0x899EB157, 0.5f);
    EXPECT_TRUE(f.system.MuteAll());
    f.system.SetSystemProperty(0x899EB157, 0.0f);
    EXPECT_FALSE(f.system.MuteAll());
    f.system.SetSystemProperty(0x09CD802A, 0.0f);
    EXPECT_TRUE(f.system.OutOfFocus());
    f.system.SetSystemProperty(0x194F967C, 0.0f);
    EXPECT_TRUE(f.system.Suspended());
    f.system.SetSystemProperty(0x194F967C, 1.0f);
    EXPECT_FALSE(f.system.Suspended());
}

// An empty list leaves the pass start alone; the first pass after it fills steps from it.
TEST(AudioUpdate, FirstPassStepsFromThePreviousPassStart)
{
    Fixture f;
    f.system.UpdateAudioThread(5.0, 0.02);
    EXPECT_EQ(f.system.UpdatePassStart(), 0.0);
    cStepRecorder object;
    f.system.AddUpdatable(&object);
    f.system.UpdateAudioThread(7.0, 0.02);
    f.system.UpdateAudioThread(7.25, 0.02);
    EXPECT_EQ(object.mCalls, (std::vector<std::pair<float, float>>{{7.0f, 7.0f}, {7.25f, 0.25f}}));
    EXPECT_EQ(f.system.UpdatePassStart(), 7.25);
    f.system.Updatables().Clear();
    EXPECT_EQ(object.mRefs, 0);
}

// A repeated end of an internal handle returns it once; both go on to the game, whose rings
// (1 to 2000) leave it alone.
TEST(AudioUpdate, EndedInternalHandleReturnsToItsRingOnce)
{
    Fixture f;
    f.system.Handles().FillInternalRing();
    const uint32_t handle = f.system.AllocateInternalHandle();
    ASSERT_GE(handle, 2001u);
    const uint32_t before = f.system.Handles().InternalRing().Count();
    f.system.PostNotification(AudioSystem::kSoundEndedNotification, handle);
    f.system.PostNotification(AudioSystem::kSoundEndedNotification, handle);
    f.system.UpdateAudioThread(1.0, 0.02);
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), before + 1);
    EXPECT_TRUE(f.system.PendingNotifications().empty());

    EventBuffer& out = f.system.GetNotificationBuffer();
    out.Rewind();
    int forwarded = 0;
    while (out.NextEvent())
    {
        EventView& view = out.View();
        int32_t type = 0, a = 0;
        EXPECT_EQ(view.mEventId, 0x03A0FCCEu);
        EXPECT_TRUE(view.GetInt(0x03A0FCE5, type));
        EXPECT_TRUE(view.GetInt(0x03475385, a));
        EXPECT_EQ(uint32_t(type), AudioSystem::kSoundEndedNotification);
        EXPECT_EQ(uint32_t(a), handle);
        f.system.HandleNotification(view);
        ++forwarded;
    }
    EXPECT_EQ(forwarded, 2);
    EXPECT_EQ(f.system.Handles().InternalRing().Count(), before + 1);
}

// The game side returns a voice handle once, however often its end is reported.
TEST(AudioUpdate, RepeatedEndOfAVoiceHandleReturnsItOnce)
{
    Fixture f;
    f.system.Handles().FillGameRings();
    const uint32_t handle = f.system.AllocateVoiceHandle();
    const uint32_t before = f.system.Handles().VoiceRing().Count();
    EventBuffer notes;
    for (int i = 0; i < 2; ++i)
    {
        notes.BeginEvent(0x03A0FCCE);
        notes.AddInt(0x03A0FCE5, int32_t(AudioSystem::kSoundEndedNotification));
        notes.AddInt(0x03475385, int32_t(handle));
        notes.EndEvent();
    }
    notes.Rewind();
    while (notes.NextEvent())
        f.system.HandleNotification(notes.View());
    EXPECT_EQ(f.system.Handles().VoiceRing().Count(), before + 1);
    EXPECT_FALSE(f.system.IsHandleActive(handle));
}

// Each event takes 1 ms of the manual clock: the clock is first read before the fourth event,
// so a 500 us slice runs three events per pass, and the batch is drained at the third pass.
TEST(AudioUpdate, EventSliceStopsAfterEveryThirdSlowEvent)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    struct Recalibrate
    {
        Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
        ~Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
    } recalibrate;
    class cSlowSystem final : public AudioSystem
    {
    public:
        explicit cSlowSystem(Zo::Time::cManualClock& clock) : mClock(clock) {}
        bool HandleEvent(EventView& event) override
        {
            mClock.AdvanceMilliseconds(1);
            ++mHandled;
            return AudioSystem::HandleEvent(event);
        }
        Zo::Time::cManualClock& mClock;
        int mHandled = 0;
    };
    {
        cSlowSystem system(clock);
        for (int i = 0; i < 7; ++i)
        {
            system.BeginEvent(0x04FE2220);
            system.AddInt(0x04362049, 100 + i);
            system.SendEvent();
        }
        system.HandOver().HandOverToAudio();
        const int expected[3] = {3, 6, 7};
        for (int pass = 0; pass < 3; ++pass)
        {
            system.UpdateAudioThread(0.02 * pass, 0.02);
            EXPECT_EQ(system.mHandled, expected[pass]) << pass;
            EXPECT_EQ(system.DrainedBatches(), pass == 2 ? 1u : 0u) << pass;
        }
    }
}

// A pass over five slow objects spans two updates: the tracked objects hear of its start and
// of its end with the value it began with, though the pass counter moved on in between.
TEST(AudioUpdate, TrackedObjectsHearTheStartAndTheEndOfAPass)
{
    Zo::Time::cManualClock clock;
    Zo::Time::cScopedClock scoped(clock);
    struct Recalibrate
    {
        Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
        ~Recalibrate() { Zo::StdC::ResetTimerCalibration(); }
    } recalibrate;
    class cSlowObject final : public IUpdatable
    {
    public:
        explicit cSlowObject(Zo::Time::cManualClock& clock) : mClock(clock) {}
        void AddRef() override {}
        void Release() override {}
        void Update(float, float) override { mClock.AdvanceMilliseconds(1); }
        Zo::Time::cManualClock& mClock;
    };
    class cTracked final : public ITrackedObject
    {
    public:
        int32_t AddRef() override { return 1; }
        int32_t Release() override { return 1; }
        uint32_t GetTrackingId() const override { return 9; }
        void BeginPass(float, uint32_t value) override { mValues.push_back(value); }
        std::vector<uint32_t> mValues;
    };
    Fixture f;
    std::vector<cSlowObject> objects(5, cSlowObject(clock));
    for (cSlowObject& object : objects)
        f.system.AddUpdatable(&object);
    cTracked tracked;
    ASSERT_TRUE(f.system.TrackObject(&tracked, true));
    for (int update = 0; update < 4; ++update)
    {
        f.system.UpdateAudioThread(0.02 * update, 0.02);
        f.system.PostUpdate();
    }
    // Updates 0 and 1 make the first pass (3 + 2 objects), 2 and 3 the second.
    EXPECT_EQ(tracked.mValues, (std::vector<uint32_t>{0, 0, 2, 2}));
    f.system.TrackObject(&tracked, false);
    f.system.Updatables().Clear();
}

// The game thread turns a notification into the program message of sounds (type, handle, b)
// and hands on messages of the audio thread; without a message server only the handle returns.
TEST(AudioUpdate, NotificationsBecomeProgramMessages)
{
    struct Received
    {
        uint32_t mId;
        std::vector<int32_t> mValues;
    };
    static std::vector<Received> received;
    received.clear();
    Zo::Messaging::HandlerFunction record = [](uint32_t id, Zo::Messaging::IMessageRC* message, void*) {
        auto* basic = static_cast<OV::MessageBasicRC*>(message);
        Received r{id, {}};
        for (uint32_t i = 0; i < basic->GetParamCount(); ++i)
            r.mValues.push_back(basic->GetInt32(i));
        received.push_back(r);
        return true;
    };
    Fixture f;
    f.system.Handles().FillGameRings();
    const uint32_t handle = f.system.AllocateVoiceHandle();
    EventBuffer notes;
    auto ended = [&](uint32_t id) {
        notes.BeginEvent(0x03A0FCCE);
        notes.AddInt(0x03A0FCE5, int32_t(AudioSystem::kSoundEndedNotification));
        notes.AddInt(0x03475385, int32_t(id));
        notes.AddInt(0x039E3C9F, 1);
        notes.EndEvent();
    };
    ended(handle);
    notes.BeginEvent(0x045022F5);
    notes.AddInt(0x04502316, 0x1234567);
    notes.AddInt(0x039E3C9F, 1);
    notes.AddInt(0x039E3CA6, -2);
    notes.AddInt(0x039E3CAA, 3);
    notes.AddInt(0x039E3CB1, 4);
    notes.EndEvent();
    {
        Zo::Messaging::MessageServer server;
        server.Init();
        Zo::Messaging::MessageServer* old = Zo::Messaging::SetMessageServer(&server);
        ASSERT_TRUE(server.AddHandlerFunction(record, nullptr, 0x03A127DC, false, 0));
        ASSERT_TRUE(server.AddHandlerFunction(record, nullptr, 0x1234567, false, 0));
        notes.Rewind();
        while (notes.NextEvent())
            f.system.HandleNotification(notes.View());
        Zo::Messaging::SetMessageServer(old);
        server.Shutdown();
    }
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].mId, 0x03A127DCu);
    EXPECT_EQ(received[0].mValues,
              (std::vector<int32_t>{int32_t(AudioSystem::kSoundEndedNotification), int32_t(handle), 1}));
    EXPECT_EQ(received[1].mId, 0x1234567u);
    EXPECT_EQ(received[1].mValues, (std::vector<int32_t>{1, -2, 3, 4}));
    EXPECT_FALSE(f.system.IsHandleActive(handle));

    // No server: the handle still comes back, and nothing is sent.
    Zo::Messaging::MessageServer* old = Zo::Messaging::SetMessageServer(nullptr);
    const uint32_t second = f.system.AllocateVoiceHandle();
    ASSERT_TRUE(f.system.IsHandleActive(second));
    notes.Clear();
    ended(second);
    notes.Rewind();
    while (notes.NextEvent())
        f.system.HandleNotification(notes.View());
    Zo::Messaging::SetMessageServer(old);
    EXPECT_FALSE(f.system.IsHandleActive(second));
    EXPECT_EQ(received.size(), 2u);
}
