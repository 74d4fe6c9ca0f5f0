// Sounds over a scripted voice: starting, stopping, the 5 s start limit, start delays, property
// routing, hearing range and a position that is not a number.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/SampleMapText.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/layer/Voice.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ProgramRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

using namespace Audio;

namespace
{

constexpr uint32_t kVoiceType = 0x77;
constexpr uint32_t kX = 0x050C5D67, kY = 0x050C5D66, kIs3d = 0x12D2A4D4, kGain = 0x25DF0108;
constexpr uint32_t kMinDistance = 0x0F616B72, kMaxDistance = 0x03593710, kIsLooped = 0x6DD08218;
constexpr uint32_t kLowPass = 0x647A7836;

// A voice whose loading the test decides; it records the values it is given.
class cScriptedVoice final : public IVoice
{
public:
    // The count starts at 0 and the factory returns the voice without a reference, so the first
    // holder has to add one; the Release that brings the count back to 0 deletes the voice.
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t refs = --mRefs;
        if (refs == 0)
            delete this;
        return refs;
    }
    bool Acquire() override { return true; }
    bool Unload() override { return true; }
    bool Prepare() override { return true; }
    bool Play(double time) override
    {
        mPlays.push_back(time);
        return true;
    }
    bool Stop() override { return ++mStops, true; }
    bool SetPaused(bool paused) override { return mPaused = paused, true; }
    bool IsPaused() const override { return mPaused; }
    void SetId(uint32_t) override {}
    void SetResourceKey(uint32_t, uint32_t, uint32_t) override {}
    bool SetFloat(uint32_t id, float value, bool) override
    {
        mValues[id].push_back(value);
        return true;
    }
    bool GetFloat(uint32_t, float&) override { return false; }
    bool SetString(uint32_t, const char*, uint32_t) override { return true; }
    void SetPropertySource(IPropertyList*) override {}
    void SetAttenuationEnabled(bool) override {}
    // Constant, so the 0.5 that the hearing-range test expects at a distance of 2 cannot come from
    // the voice.
    float Attenuation(float, float, float, float) override { return 1.0f; }
    bool LoadProperties() override { return true; }
    // Reads the flag through the pointer at each poll, so a test can hold loading back for as long
    // as it likes. The pointer must be set before the first poll, which the factory in Fixture
    // does.
    bool UpdateLoading() override { return *mReady; }

    int32_t mRefs = 0;
    bool* mReady = nullptr;
    bool mPaused = false;
    int mStops = 0;
    std::vector<double> mPlays;
    std::map<uint32_t, std::vector<float>> mValues;
};

// Borrowed: it names the voice made last and holds no reference. A test that reads the voice after
// a stop may have let it go takes its own reference first, as the fading test does.
cScriptedVoice* gLastVoice = nullptr;
bool gReady = true;

struct Fixture
{
    Fixture()
    {
        // Both globals outlive a fixture, and several tests build one per loop round; without the
        // reset a gReady left false would hold back the next fixture's voices.
        gReady = true;
        gLastVoice = nullptr;
        system.RegisterVoiceType(kVoiceType, [](AudioSystem&) -> IVoice* {
            gLastVoice = new cScriptedVoice;
            gLastVoice->mReady = &gReady;
            return gLastVoice;
        });
        list->AddRef();
        Set(0x6610C2BD, ZoVariant(kVoiceType));
    }
    ~Fixture()
    {
        // Sounds still started are stopped while the fixture's references keep them alive; then
        // the update list drops its references, and the fixture's go last. The system is a member,
        // so it is still there for all these steps.
        for (Sound* sound : mSounds)
            if (sound->Flags() & Sound::kStarted)
                sound->Stop(1, true);
        system.Updatables().Clear();
        for (Sound* sound : mSounds)
            sound->Release();
        list->Release();
    }
    void Set(uint32_t id, const ZoVariant& value) { list->SetValue(id, value); }
    void Positional(float maxDistance)
    {
        Set(kIs3d, ZoVariant(true));
        Set(kMinDistance, ZoVariant(1.0f));
        Set(kMaxDistance, ZoVariant(maxDistance));
    }
    // The reference taken here belongs to mSounds and is given back by the destructor, so callers
    // must not release the sound. A failed Acquire is reported but the sound is still returned,
    // since the fatal ASSERT macros need a void function.
    Sound* Make(uint32_t handle = 1001)
    {
        auto* sound = new Sound(system);
        sound->AddRef();
        sound->SetTemplateId(0x5151);
        sound->SetHandle(handle);
        sound->SetPropertySource(list);
        EXPECT_TRUE(sound->Acquire());
        mSounds.push_back(sound);
        return sound;
    }
    // Looks through the whole queue, so a match from an earlier step counts too; a test that cares
    // about one step clears the queue before it.
    bool Posted(uint32_t type, uint32_t reason) const
    {
        for (const auto& n : const_cast<AudioSystem&>(system).PendingNotifications())
            if (n.mType == type && n.mB == reason)
                return true;
        return false;
    }
    AudioSystem system;
    ResourceConfiguration* list = new ResourceConfiguration;
    std::vector<Sound*> mSounds;
};

} // namespace

TEST(Sound, SecondPlayOfALoopChangesNothing)
{
    Fixture f;
    f.Set(kIsLooped, ZoVariant(true));
    Sound* sound = f.Make();
    ASSERT_TRUE(sound->Play(2.0));
    ASSERT_NE(gLastVoice, nullptr);
    EXPECT_EQ(gLastVoice->mPlays, (std::vector<double>{2.0}));
    const int32_t refs = sound->RefCount();
    EXPECT_TRUE(sound->Play(7.0));
    EXPECT_EQ(sound->GetStartTime(), 2.0);
    EXPECT_EQ(gLastVoice->mPlays.size(), 1u);
    EXPECT_EQ(sound->RefCount(), refs);
}

TEST(Sound, PlayOutFlagLetsAOneShotIgnoreAReasonTwoStop)
{
    struct Case
    {
        bool mPlaysOut;
        bool mLooped;
        bool mStopped;
    };
    // The flag protects only a one-shot: with it set, the loop in the third case is stopped all
    // the same.
    for (const Case c : {Case{true, false, false}, Case{false, false, true}, Case{true, true, true}})
    {
        Fixture f;
        if (c.mPlaysOut)
            f.Set(0x0AEB34F7, ZoVariant(true));
        f.Set(kIsLooped, ZoVariant(c.mLooped));
        Sound* sound = f.Make();
        ASSERT_TRUE(sound->Play(1.0));
        // True in all three cases, even where the stop is ignored, so only the kStopRequested flag
        // tells whether it was taken up.
        EXPECT_TRUE(sound->Stop(2, false));
        EXPECT_EQ((sound->Flags() & Sound::kStopRequested) != 0, c.mStopped) << c.mPlaysOut << c.mLooped;
    }
}

// A positional one-shot whose sample is still loading after 5 s is finished with reason 4;
// a loop waits.
TEST(Sound, PositionalOneShotGivesUpAfterFiveSecondsOfLoading)
{
    for (const bool looped : {false, true})
    {
        Fixture f;
        f.Positional(100.0f);
        f.Set(kIsLooped, ZoVariant(looped));
        // Must come after the fixture is built, because its constructor sets the flag back to
        // true.
        gReady = false;
        Sound* sound = f.Make();
        sound->SetFloat(kX, 1.0f, 0);
        sound->SetFloat(kY, 0.0f, 0);
        sound->SetFloat(0x050C5D65, 0.0f, 0);
        ASSERT_TRUE(sound->Play(1.0));
        // 1.25 and its multiples here are exact in binary, so the four ticks add up to 5.0 without
        // rounding error and test the limit itself; the next tick makes 5.5.
        for (int i = 0; i < 4; ++i)
            sound->Tick(1.25f); // 5.0 s: not beyond yet
        EXPECT_FALSE(sound->IsFinished());
        sound->Tick(0.5f);
        EXPECT_EQ(sound->IsFinished(), !looped);
        EXPECT_EQ(f.Posted(Sound::kSoundFinishedNotification, 4), !looped);
        EXPECT_TRUE(gLastVoice->mPlays.empty());
    }
}

TEST(Sound, RandomStartDelayAddsUpToItsValue)
{
    Fixture f;
    f.Set(0x29E8B9F8, ZoVariant(1.0f)); // "startdelay"
    f.Set(0x77C00609, ZoVariant(0.5f)); // "randomstartdelay"
    Sound::RandomState() = 12345;
    bool spread = false;
    double first = -1.0;
    for (uint32_t i = 0; i < 20; ++i)
    {
        Sound* sound = f.Make(1001 + i);
        ASSERT_TRUE(sound->Play(10.0));
        EXPECT_GE(sound->GetStartTime(), 11.0);
        EXPECT_LT(sound->GetStartTime(), 11.5);
        if (first < 0.0)
            first = sound->GetStartTime();
        spread |= sound->GetStartTime() != first;
    }
    EXPECT_TRUE(spread) << "the delay is drawn for each start";
}

TEST(Sound, LowPassOfAPositionalSoundStaysWithTheSound)
{
    for (const bool positional : {true, false})
    {
        Fixture f;
        if (positional)
            f.Positional(100.0f);
        Sound* sound = f.Make();
        ASSERT_TRUE(sound->Play(1.0));
        // Play may have sent values of its own; once they are dropped, an entry for the low-pass
        // can only come from the SetFloat below.
        gLastVoice->mValues.clear();
        sound->SetFloat(kLowPass, 800.0f, 0);
        EXPECT_EQ(sound->LowPass(), 800.0f);
        // No tick has run since SetFloat, so this checks what is handed to the voice at once: the
        // plain sound passes 800 on, the positional one only keeps it.
        EXPECT_EQ(gLastVoice->mValues.count(kLowPass) != 0, !positional);
    }
}

// Leaving the hearing range pauses a looped positional sound in the inaudible context; it comes
// back at once. A position that is not a number keeps the gain sent before.
TEST(Sound, HearingRangeAndNonFinitePositions)
{
    Fixture f;
    f.Positional(10.0f);
    f.Set(kIsLooped, ZoVariant(true));
    f.Set(0x358637BD, ZoVariant(0.2f));
    Sound* sound = f.Make();
    sound->SetFloat(kX, 0.0f, 0);
    sound->SetFloat(kY, 2.0f, 0);
    sound->SetFloat(0x050C5D65, 0.0f, 0);
    ASSERT_TRUE(sound->Play(1.0));
    sound->Tick(0.02f);
    float gain = 0.0f;
    ASSERT_TRUE(sound->QueryFloat(0x6325C989, gain));
    EXPECT_FLOAT_EQ(gain, 0.5f); // 1 / ((2 / 1 - 1) + 1)

    // 1 / ((1e7 - 1) + 1) is below the audibility threshold of 1e-6.
    sound->SetFloat(kY, 1.0e7f, 0);
    sound->Tick(0.02f);
    EXPECT_TRUE(sound->IsPaused(2, false));
    EXPECT_TRUE(gLastVoice->mPaused);
    sound->SetFloat(kY, 2.0f, 0);
    sound->UpdateDistance(0.0f);
    sound->UpdateFrame(0.02f, true);
    EXPECT_FALSE(sound->IsPaused(2, false));
    EXPECT_FALSE(gLastVoice->mPaused);

    sound->Tick(0.02f);
    EXPECT_FLOAT_EQ(sound->LastGainSent(), 0.5f);
    sound->SetFloat(kY, NAN, 0); // ignored by the property
    sound->Tick(0.02f);
    EXPECT_FLOAT_EQ(sound->LastGainSent(), 0.5f);
    for (float value : gLastVoice->mValues[kGain])
        EXPECT_TRUE(std::isfinite(value));
}

TEST(Sound, CreatedUnderItsHandleAndStoppedByIt)
{
    Fixture f;
    Sound* sound = nullptr;
    // This sound is not in the fixture's list, so the test holds the reference it got here and has
    // to stop and release the sound itself.
    ASSERT_TRUE(f.system.CreateSoundObject(0x5151, 1500, f.list, &sound));
    EXPECT_EQ(f.system.FindSound(1500), sound);
    EXPECT_EQ(f.system.FindTarget(1500), sound->GetPropertyTarget());
    EXPECT_FALSE(f.system.CreateSoundObject(0x5151, 1500, f.list, nullptr)) << "the handle is in use";
    ASSERT_TRUE(sound->Play(1.0));
    EXPECT_TRUE(f.system.SetSoundGain(1500, 0.5f));
    float gain = 0.0f;
    EXPECT_TRUE(sound->QueryFloat(kGain, gain));
    EXPECT_EQ(gain, 0.5f);
    // The stop frees the handle at once: the look-up gives null, a second stop finds nothing and
    // returns false, and the object lives on through the test's reference alone.
    EXPECT_TRUE(f.system.StopSound(1500, false));
    EXPECT_EQ(f.system.FindSound(1500), nullptr);
    EXPECT_TRUE(f.Posted(Sound::kSoundReleasedNotification, 0));
    EXPECT_EQ(sound->RefCount(), 1) << "only the test's";
    EXPECT_FALSE(f.system.StopSound(1500, false));
    sound->Release();
}

TEST(Sound, GroupTextAndLinkedSources)
{
    Fixture f;
    Sound* sound = f.Make();
    const char text[] = "alpha, beta-gamma";
    // The length leaves out the terminating zero: 17 of the 18 bytes. The comma with its blank and
    // the hyphen both part names, so the text gives three groups.
    EXPECT_TRUE(sound->SetString(0x7CB81A35, text, uint32_t(sizeof text - 1)));
    for (uint32_t id : {0x4320045Bu, 0x51F0C317u, 0xC919646Cu})
    {
        EXPECT_TRUE(sound->InGroup(id)) << std::hex << id;
        EXPECT_NE(f.system.FindGroup(id), nullptr) << std::hex << id;
    }
    EXPECT_FALSE(sound->InGroup(0x12345678));

    // A linked parameter reaches the property when it changes.
    FloatParameter* level = FloatParameter::Create(nullptr);
    level->AddRef();
    FloatParameter::SetValue(level, 0.3f);
    ASSERT_TRUE(sound->LinkParameter(kGain, level));
    sound->RefreshLinks(false);
    float gain = 0.0f;
    ASSERT_TRUE(sound->QueryFloat(kGain, gain));
    EXPECT_FLOAT_EQ(gain, 0.3f);
    // Writes the property past the link, whose source still stands at 0.3. The source has not
    // changed since the last refresh, so the next one leaves 0.9 standing.
    sound->SetFloat(kGain, 0.9f, 0);
    sound->RefreshLinks(false);
    ASSERT_TRUE(sound->QueryFloat(kGain, gain));
    EXPECT_FLOAT_EQ(gain, 0.9f) << "unchanged sources are not applied again";
    sound->UnlinkParameter(kGain, level);
    EXPECT_EQ(level->GetRefCount(), 1);
    level->Release();
}

TEST(Sound, NotePicksItsZone)
{
    Fixture f;
    SampleMap map;
    SampleZone zone{};
    zone.mSettings[0] = 0.01f; // attack
    zone.mSettings[3] = 25.0f; // sustain 0.75
    zone.mSettings[4] = 0.3f;  // release
    // With this root the pitch is 2^((note - 48) / 12). Note 60 is 12 above, so 2.0; 36.5 counts
    // as note 36, 12 below, so 0.5; 73 lies above the high note and finds no zone. Velocity 127
    // gives gain 1, and velocity 0 gives gain 0 yet still starts the note.
    zone.mRootNote = 48.0f;
    zone.mLowNote = 36;
    zone.mHighNote = 72;
    zone.mHighVelocity = 127;
    zone.mSample = 0x4444;
    map.mZones = {zone};
    struct Case
    {
        float mNote, mVelocity;
        bool mOk;
        float mPitch, mGain;
    };
    for (const Case& c : {Case{60.0f, 127.0f, true, 2.0f, 1.0f}, Case{36.5f, 0.0f, true, 0.5f, 0.0f},
                          Case{73.0f, 100.0f, false, 0.0f, 0.0f}})
    {
        Sound* sound = f.Make(1001 + uint32_t(f.mSounds.size()));
        sound->SetFloat(0x66EF9ABA, c.mNote, 0);
        sound->SetFloat(0xE4DD1818, c.mVelocity, 0);
        sound->SetFloat(0x0CD928A9, 1500.0f, 0);
        ASSERT_EQ(sound->StartNote(map), c.mOk) << c.mNote;
        if (!c.mOk)
            continue;
        float value = 0.0f;
        EXPECT_FLOAT_EQ(sound->Pitch(), c.mPitch);
        ASSERT_TRUE(sound->QueryFloat(kGain, value));
        EXPECT_FLOAT_EQ(value, c.mGain);
        // The 1500 set above comes back divided by 1000.
        ASSERT_TRUE(sound->QueryFloat(0xB1F42539, value));
        EXPECT_FLOAT_EQ(value, 1.5f);
        EXPECT_EQ(sound->GetSampleKey(), 0x4444u);
        EXPECT_EQ(sound->Envelope().Stage(), 1u);
    }

    // Without a sample map the note cannot start: the sound finishes with reason 4.
    Sound* sound = f.Make(1100);
    sound->SetFloat(0x66EF9ABA, 60.0f, 0);
    sound->SetFloat(0xE4DD1818, 100.0f, 0);
    sound->SetFloat(0x0CD928A9, 100.0f, 0);
    EXPECT_FALSE(sound->Play(1.0));
    EXPECT_TRUE(f.Posted(Sound::kSoundFinishedNotification, 4));
}

// A stop with a fade-out ramps the gain down from where the fade-in had reached and cleans up
// at its end; the gain slew limits each step sent.
TEST(Sound, FadingStopDuringTheFadeIn)
{
    Fixture f;
    f.Set(0x98AC8996, ZoVariant(1.0f)); // "fadein"
    f.Set(0xE8AB99B9, ZoVariant(0.5f)); // "fadeout"
    f.Set(0xC742CEB8, ZoVariant(0.15f)); // gain slew
    Sound* sound = f.Make();
    ASSERT_TRUE(sound->Play(1.0));
    cScriptedVoice* voice = gLastVoice;
    // The clean-up at the end of the fade may drop the sound's reference; this one keeps the voice
    // and its records readable until the last check.
    voice->AddRef();
    for (int i = 0; i < 4; ++i)
        sound->Tick(0.1f); // the fade-in at 0.4
    EXPECT_TRUE(sound->Stop(1, false));
    EXPECT_NE(sound->Flags() & Sound::kStopping, 0u);
    // The fade starts from the 0.4 reached, not from 1, so halfway it stands at 0.2. That is
    // further from the last value sent than the slew allows, so 0.4 - 0.15 = 0.25 goes out.
    sound->Tick(0.25f); // half the fade-out: 0.2, reached by a step of at most 0.15
    EXPECT_FLOAT_EQ(sound->LastGainSent(), 0.25f);
    EXPECT_EQ(voice->mStops, 0);
    // The fade has now run 0.55 s, past its 0.5 s, so this tick stops the voice and sends no
    // further gain: the list below still ends at 0.25.
    sound->Tick(0.3f);
    EXPECT_EQ(voice->mStops, 1) << "cleaned up at the end of the fade";
    EXPECT_EQ(sound->Flags() & Sound::kStarted, 0u);
    // Sent: 0 at the start, then at most 0.15 a step.
    const std::vector<float> expected = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.25f};
    ASSERT_EQ(voice->mValues[kGain].size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(voice->mValues[kGain][i], expected[i], 1e-6f) << i;
    voice->Release();
}

// Random pitch 0.5 with the draw 41 (seed 1): 1.0 + 41 x 2 x 0.5 / 32767 - 0.5 = 0.50125126;
// at quality level 1 there is no draw and the pitch stays 1.0.
TEST(Sound, RandomPitchIsDrawnAtPlayAboveQualityOne)
{
    for (const int level : {3, 1})
    {
        Fixture f;
        f.system.Settings().mQualityLevel = level;
        f.Set(0x56E7C242, ZoVariant(0.5f));
        // Seeded just before the sound is made, so that its pitch gets the first draw. The
        // generator is shared, and a draw made in between would shift the result.
        Zo::StdC::SeedProgramRand(1);
        Sound* sound = f.Make();
        ASSERT_TRUE(sound->Play(1.0));
        sound->Tick(0.02f);
        ASSERT_NE(gLastVoice, nullptr);
        const std::vector<float>& pitches = gLastVoice->mValues[0x71BC3009];
        ASSERT_FALSE(pitches.empty());
        EXPECT_NEAR(pitches.back(), level > 1 ? 0.50125126f : 1.0f, 1e-6f) << level;
    }
}

// A sound that chains on stop: its end (reason 0) starts a new sound of the template under the
// same handle, and the game hears of no stop or release; another reason ends it as usual.
TEST(Sound, ChainOnStopStartsTheTemplateAgainUnderTheHandle)
{
    for (const uint32_t reason : {0u, 2u})
    {
        Fixture f;
        f.system.Samples().SetSampleKind(0x5151, 0);
        f.Set(0x3C10C7B9, ZoVariant(true));
        Sound* first = f.Make(1001);
        ASSERT_TRUE(first->Play(1.0));
        // Drops what Play posted, so Posted reports only what the stop brings.
        f.system.PendingNotifications().clear();
        first->Stop(reason, true);
        ISound* now = f.system.FindSound(1001);
        EXPECT_EQ(now != nullptr && now != first, reason == 0) << reason;
        // Both notifications carry 0 in mB even when the stop's reason is 2.
        EXPECT_EQ(f.Posted(Sound::kSoundStoppedNotification, 0), reason != 0) << reason;
        EXPECT_EQ(f.Posted(Sound::kSoundReleasedNotification, 0), reason != 0) << reason;
        // The chained sound was not made by Make, so the fixture's destructor does not know it. It
        // is stopped here with reason 1, because reason 0 would chain once more.
        if (auto* next = dynamic_cast<Sound*>(now))
            next->Stop(1, true);
        f.system.Updatables().Clear();
    }
}
