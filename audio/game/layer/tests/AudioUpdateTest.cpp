// The audio pass and the system properties: output modes, mute reasons, the update list's pass
// step, and notifications that return internal handles and go on to the game.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/EventBuffer.h"

#include "app/kernel/AppServiceTables.h"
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
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
    }
    ~Fixture() { SetResourceManager(mPrevious); }
    ResourceManager* mPrevious = nullptr;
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
    ResourceManager* previous = GetResourceManager();
    SetResourceManager(nullptr);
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
    SetResourceManager(previous);
}
