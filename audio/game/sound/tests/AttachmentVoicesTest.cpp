// Creature attachments' voice operations on the real audio layer: the game side writes events
// and reads the handles and reported values, the test runs the audio thread's pass by hand
// (events in, watched values and notifications out) between two game frames.
#include "audio/game/sound/AttachmentVoices.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/sound/GameSampleVoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace Sound;

namespace
{

constexpr uint32_t kSoundId = 0x5151;
// The sound's x, y and z position properties.
constexpr uint32_t kPositionX = 0x050C5D67, kPositionY = 0x050C5D66, kPositionZ = 0x050C5D65;

// A sound whose voice meters a fixed level (the stand-in for the sample voice's meter); it
// notes whether each stop was immediate.
class cMeteredSound final : public Audio::Sound
{
public:
    cMeteredSound(Audio::AudioSystem& system, float& level, std::vector<bool>& stops)
        : Audio::Sound(system), mLevel(level), mStops(stops)
    {
    }
    bool Stop(uint32_t reason, bool immediate) override
    {
        mStops.push_back(immediate);
        return Audio::Sound::Stop(reason, immediate);
    }
    bool QueryFloat(uint32_t id, float& out) override
    {
        if (id == cSampleVoice::kLevel)
        {
            out = mLevel;
            return true;
        }
        return Audio::Sound::QueryFloat(id, out);
    }
    float& mLevel;
    std::vector<bool>& mStops;
};

class cMeteredSystem final : public Audio::AudioSystem
{
public:
    bool CreateSound(Audio::Sound*& out) override
    {
        out = new cMeteredSound(*this, mLevel, mStops);
        out->AddRef();
        return true;
    }
    float mLevel = 0.0f;
    std::vector<bool> mStops;
};

struct Fixture
{
    Fixture()
    {
        list->AddRef();
        system.Samples().SetSampleKind(kSoundId, 0);
        system.Handles().FillGameRings();
        voice = system.AllocateReservedHandle(); // as the game's NewVoice hands it out
        EXPECT_TRUE(system.StartSound(kSoundId, voice, list, nullptr, nullptr));
    }
    ~Fixture()
    {
        for (Audio::IListedSound* s = system.Sounds().Head(); s;)
        {
            Audio::IListedSound* next = s->mSoundListLink.mNext;
            system.Sounds().Remove(s);
            system.RemoveSound(s);
            s = next;
        }
        list->Release();
    }
    // Game frame, audio pass, game frame: what the game sent is handled and what the audio
    // thread reported is read.
    void Frame()
    {
        system.Update(0.02f);
        system.UpdateAudioThread(time, 0.02);
        system.PostUpdate();
        system.Update(0.02f);
        time += 0.02;
    }
    float Property(uint32_t id)
    {
        float value = -1.0f;
        Audio::IPropertyTarget* target = system.FindTarget(voice);
        EXPECT_NE(target, nullptr);
        if (target)
            target->QueryFloat(id, value);
        return value;
    }

    cMeteredSystem system;
    Audio::ResourceConfiguration* list = new Audio::ResourceConfiguration;
    cAttachmentVoices voices{system};
    uint32_t voice = 0;
    double time = 0.0;
};

} // namespace

TEST(AttachmentVoices, APositionReachesTheSoundAtTheNextPass)
{
    Fixture f;
    ASSERT_NE(f.voice, 0u);
    EXPECT_TRUE(f.voices.IsPlaying(f.voice));
    const float p[3] = {1.5f, -2.0f, 7.25f};
    f.voices.SetPosition(f.voice, p);
    f.Frame();
    EXPECT_EQ(f.Property(kPositionX), 1.5f);
    EXPECT_EQ(f.Property(kPositionY), -2.0f);
    EXPECT_EQ(f.Property(kPositionZ), 7.25f);
}

// The level is watched from the first question: 0 until the audio thread's first report, then
// the meter's value, cut to 0..1.
TEST(AttachmentVoices, TheLevelIsTheMetersReportCutToOne)
{
    Fixture f;
    f.system.mLevel = 0.375f;
    EXPECT_EQ(f.voices.GetLevel(f.voice), 0.0f);
    EXPECT_TRUE(f.voices.IsWatched(f.voice));
    f.Frame();
    EXPECT_TRUE(f.system.Targets().IsWatched(f.voice, cSampleVoice::kLevel));
    EXPECT_EQ(f.voices.GetLevel(f.voice), 0.375f);

    struct Case
    {
        float mMeter, mLevel;
    };
    const Case cases[] = {{1.5f, 1.0f}, {-0.25f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        f.system.mLevel = c.mMeter;
        f.Frame();
        EXPECT_EQ(f.voices.GetLevel(f.voice), c.mLevel) << c.mMeter;
    }
    // Asking again does not watch twice: one release ends the audio side's watch.
    f.voices.Release(f.voice);
    f.Frame();
    EXPECT_FALSE(f.system.Targets().HasWatchEntry(f.voice));
    EXPECT_FALSE(f.voices.IsWatched(f.voice));
}

TEST(AttachmentVoices, AStopKeepsItsHardnessAndEndsTheVoice)
{
    for (bool hard : {true, false})
    {
        Fixture f;
        f.voices.Stop(f.voice, hard);
        f.Frame();
        EXPECT_EQ(f.system.mStops, std::vector<bool>{hard});
        EXPECT_FALSE(f.voices.IsPlaying(f.voice)) << hard;
    }
}

TEST(AttachmentVoices, AnEndedVoiceIsSilentAndReleaseReturnsTheHandle)
{
    Fixture f;
    f.voices.Stop(f.voice, true);
    f.Frame();
    EXPECT_FALSE(f.voices.IsPlaying(f.voice));
    EXPECT_EQ(f.voices.GetLevel(f.voice), 0.0f);
    EXPECT_TRUE(f.system.Handles().IsReserved(f.voice));
    f.voices.Release(f.voice);
    EXPECT_FALSE(f.system.Handles().IsReserved(f.voice));
    // The handle is back in its ring: the game gets it again after the other 999.
    for (int i = 0; i < 999; ++i)
        f.system.AllocateReservedHandle();
    EXPECT_EQ(f.system.AllocateReservedHandle(), f.voice);
}

TEST(AttachmentVoices, NoVoiceDoesNothing)
{
    Fixture f;
    const float p[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_FALSE(f.voices.IsPlaying(0));
    EXPECT_EQ(f.voices.GetLevel(0), 0.0f);
    f.voices.SetPosition(0, p);
    f.voices.Stop(0, true);
    f.voices.Release(0);
    EXPECT_TRUE(f.system.GetEventBuffer().IsEmpty());
    EXPECT_TRUE(f.voices.IsPlaying(f.voice));
}
