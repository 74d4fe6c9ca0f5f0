// What drives a sound besides its own values: template groups read again, playlists, own
// values of combined properties, primitives on control parameters, ducking, Doppler and
// aggregates that play several sounds of one template through one voice.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/FloatParameter.h"
#include "audio/game/layer/Group.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/layer/ValueCombiner.h"
#include "audio/game/layer/Voice.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

using namespace Audio;

namespace
{

constexpr uint32_t kVoiceType = 0x77;
constexpr uint32_t kX = 0x050C5D67, kY = 0x050C5D66, kZ = 0x050C5D65, kIs3d = 0x12D2A4D4;
constexpr uint32_t kGain = 0x25DF0108, kPitch = 0x71BC3009;
constexpr uint32_t kMinDistance = 0x0F616B72, kMaxDistance = 0x03593710, kIsLooped = 0x6DD08218;
constexpr uint32_t kGroups = 0x7CB81A35, kSamples = 0x701ED91E, kAggregatable = 0xBA134192;

int gVoiceStops = 0;

class cVoice final : public IVoice
{
public:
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
    bool Play(double) override { return true; }
    bool Stop() override { return ++mStops, ++gVoiceStops, true; }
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
    float Attenuation(float, float, float, float) override { return 1.0f; }
    bool LoadProperties() override { return true; }
    bool UpdateLoading() override { return true; }

    int32_t mRefs = 0;
    bool mPaused = false;
    int mStops = 0;
    std::map<uint32_t, std::vector<float>> mValues;
};

cVoice* gLastVoice = nullptr;

ZoVariant Words(const std::vector<uint32_t>& words)
{
    ZoVariant value;
    value.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap, words.data(), 4, uint32_t(words.size()));
    return value;
}

ZoVariant Floats(const std::vector<float>& values)
{
    ZoVariant value;
    value.Assign(kVariantTypeFloat, kVariantFlagArray | kVariantFlagHeap, values.data(), 4, uint32_t(values.size()));
    return value;
}

struct Fixture
{
    Fixture()
    {
        gLastVoice = nullptr;
        system.RegisterVoiceType(kVoiceType, [](AudioSystem&) -> IVoice* { return gLastVoice = new cVoice; });
        list->AddRef();
        list->SetValue(0x6610C2BD, ZoVariant(kVoiceType));
    }
    ~Fixture()
    {
        for (Sound* sound : mSounds)
            if (sound->Flags() & Sound::kStarted)
                sound->Stop(1, true);
        system.Updatables().Clear();
        for (Sound* sound : mSounds)
        {
            system.Sounds().Remove(sound);
            sound->Release();
        }
        list->Release();
    }
    void Set(uint32_t id, const ZoVariant& value) { list->SetValue(id, value); }
    Sound* Make(uint32_t handle = 1001)
    {
        auto* sound = new Sound(system);
        sound->AddRef();
        sound->SetTemplateId(0x5151);
        sound->SetHandle(handle);
        sound->SetPropertySource(list);
        EXPECT_TRUE(sound->Acquire());
        system.Sounds().PushBack(sound);
        mSounds.push_back(sound);
        return sound;
    }
    // A placed sound on the x axis.
    Sound* MakeAt(uint32_t handle, float x)
    {
        Sound* sound = Make(handle);
        sound->SetFloat(kX, x, 0);
        sound->SetFloat(kY, 0.0f, 0);
        sound->SetFloat(kZ, 0.0f, 0);
        return sound;
    }
    void Positional(float maxDistance)
    {
        Set(kIs3d, ZoVariant(true));
        Set(kMinDistance, ZoVariant(1.0f));
        Set(kMaxDistance, ZoVariant(maxDistance));
    }
    AudioSystem system;
    ResourceConfiguration* list = new ResourceConfiguration;
    std::vector<Sound*> mSounds;
};

float Value(Sound* sound, uint32_t id)
{
    float value = -1.0f;
    sound->QueryFloat(id, value);
    return value;
}

} // namespace

// A changed template read again: a group it still names is listed once, a group it no longer
// names is left, a new one joined.
TEST(SoundLinks, TemplateReadAgainListsEachGroupOnce)
{
    Fixture f;
    f.Set(kGroups, Words({0x10, 0x20}));
    Sound* sound = f.Make();
    EXPECT_EQ(sound->Groups(), (std::vector<uint32_t>{0x10, 0x20}));
    f.Set(kGroups, Words({0x20, 0x30}));
    ASSERT_TRUE(sound->LoadTemplate());
    ASSERT_TRUE(sound->LoadTemplate());
    EXPECT_EQ(sound->Groups(), (std::vector<uint32_t>{0x20, 0x30}));
    EXPECT_FALSE(sound->InGroup(0x10));
    auto* left = static_cast<Group*>(f.system.FindGroup(0x10));
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->MemberCount(), 0u);
    EXPECT_EQ(static_cast<Group*>(f.system.FindGroup(0x20))->MemberCount(), 1u);
}

// The template's "probability" and "pandistance" become the sound's own values and reach its
// voice with the others.
TEST(SoundLinks, TemplateProbabilityAndPanDistanceReachTheSoundAndItsVoice)
{
    constexpr uint32_t kProbability = 0x8FC9308E, kPanDistance = 0x6EB7A717;
    Fixture f;
    f.Set(kProbability, ZoVariant(0.25f));
    f.Set(kPanDistance, ZoVariant(0.5f));
    Sound* sound = f.Make();
    EXPECT_FLOAT_EQ(Value(sound, kProbability), 0.25f);
    EXPECT_FLOAT_EQ(Value(sound, kPanDistance), 0.5f);
    ASSERT_TRUE(sound->Play(1.0));
    ASSERT_NE(gLastVoice, nullptr);
    ASSERT_FALSE(gLastVoice->mValues[kProbability].empty());
    EXPECT_EQ(gLastVoice->mValues[kProbability].back(), 0.25f);
    ASSERT_FALSE(gLastVoice->mValues[kPanDistance].empty());
    EXPECT_EQ(gLastVoice->mValues[kPanDistance].back(), 0.5f);
}

// A sample array is a playlist: each start of a one-shot takes the next sample of its
// shuffled order, so three starts play the three samples.
TEST(SoundLinks, SampleArrayPlaysThroughItsPlaylist)
{
    Fixture f;
    const Zo::ResourceKey keys[3] = {{0xA1, 0x01A527DB, 0x021407EE},
                                     {0xA2, 0x01A527DB, 0x021407EE},
                                     {0xA3, 0x01A527DB, 0x021407EE}};
    ZoVariant samples;
    samples.Assign(kVariantTypeKey, kVariantFlagArray | kVariantFlagHeap, keys, sizeof(Zo::ResourceKey), 3);
    f.Set(kSamples, samples);
    Sound* sound = f.Make();
    std::set<uint32_t> played{sound->GetSampleKey()};
    ASSERT_TRUE(sound->Play(1.0));
    for (int restart = 0; restart < 2; ++restart)
    {
        ASSERT_TRUE(sound->Play(1.0));
        played.insert(sound->GetSampleKey());
    }
    EXPECT_EQ(played, (std::set<uint32_t>{0xA1, 0xA2, 0xA3}));
}

// With a combining rule for "gain" the template's value and the sound's own value are two
// sources of one product; a later own value replaces the earlier one.
TEST(SoundLinks, OwnValueOfACombinedProperty)
{
    Fixture f;
    f.system.Registries().SetAggregation(kGain, ValueCombiner::kProduct);
    f.Set(kGain, ZoVariant(0.5f));
    Sound* sound = f.Make();
    sound->RefreshLinks(false);
    EXPECT_FLOAT_EQ(Value(sound, kGain), 0.5f);
    sound->SetFloat(kGain, 0.4f, 0);
    EXPECT_FLOAT_EQ(Value(sound, kGain), 0.5f) << "the combined value arrives with the refresh";
    sound->RefreshLinks(false);
    EXPECT_FLOAT_EQ(Value(sound, kGain), 0.2f);
    sound->SetFloat(kGain, 0.8f, 0);
    sound->RefreshLinks(false);
    EXPECT_FLOAT_EQ(Value(sound, kGain), 0.4f);
    sound->SetFloat(kGain, NAN, 0);
    sound->RefreshLinks(true);
    EXPECT_FLOAT_EQ(Value(sound, kGain), 0.4f);
}

// "gain" follows control 0x4444 through a curve doubling it; "pitch" follows control 0x5555,
// which the system does not have: the sound's stand-in takes the control's later values.
TEST(SoundLinks, PrimitivesFollowControls)
{
    Fixture f;
    ASSERT_TRUE(f.system.CreateTimer(0x4444, nullptr));
    ASSERT_TRUE(f.system.SetTimer(0x4444, 0.25f));
    f.Set(0xC0C0, Floats({0.0f, 0.0f, 1.0f, 2.0f}));
    f.Set(f.system.HashName("primitives"), Words({kGain, 0x4444, 0xC0C0, 0, kPitch, 0x5555}));
    Sound* sound = f.Make();
    sound->RefreshLinks(false);
    EXPECT_FLOAT_EQ(Value(sound, kGain), 0.5f);
    EXPECT_FLOAT_EQ(sound->Pitch(), 1.0f);
    sound->SetFloat(0x5555, 1.5f, 0);
    f.system.SetTimer(0x4444, 0.4f);
    sound->LinkedSource(kGain)->Update(0.0f, 7); // the next pass reaches the curve
    sound->RefreshLinks(false);
    EXPECT_FLOAT_EQ(sound->Pitch(), 1.5f);
    EXPECT_FLOAT_EQ(Value(sound, kGain), 0.8f);
    f.system.ReleaseTimers();
}

// A playing sound lowers the gain of its duck group by its duck curve of its loudness; once
// it is gone the group's gain no longer hears of it.
TEST(SoundLinks, DuckingFollowsLoudnessAndEndsWithTheSound)
{
    Fixture f;
    f.system.Registries().SetAggregation(kGain, ValueCombiner::kProduct);
    ASSERT_TRUE(f.system.CreateGroup(0x900));
    f.Set(0xA095EA05, Words({0x900}));
    f.Set(0x9B3918C4, Floats({0.0f, 1.0f, 1.0f, 0.2f}));
    Sound* sound = f.Make();
    ASSERT_NE(sound->DuckLink(), nullptr);
    ASSERT_TRUE(sound->Play(1.0));
    sound->Tick(0.02f);
    EXPECT_FLOAT_EQ(sound->DuckLink()->GetValue(), 0.2f);
    auto* group = static_cast<Group*>(f.system.FindGroup(0x900));
    ValueCombiner* combiner = group->FindCombiner(kGain);
    ASSERT_NE(combiner, nullptr);
    combiner->Recompute();
    EXPECT_FLOAT_EQ(combiner->GetValue(), 0.2f);
    sound->Stop(1, true);
    combiner = group->FindCombiner(kGain);
    EXPECT_TRUE(combiner == nullptr || combiner->SourceCount() == 0);
}

// The listener stands still while the sound moves 1 unit per 0.1 s: speed 10, smoothed to 1.0
// and then 1.9, through a curve of slope 0.05: pitch 1.05, then 1.095. The first update only
// records where the sound stands.
TEST(SoundLinks, DopplerFromTheSmoothedSpeed)
{
    Fixture f;
    f.Positional(100.0f);
    f.Set(kIsLooped, ZoVariant(true));
    f.Set(0x9BFC37AC, Floats({0.0f, 0.0f, 10.0f, 0.5f}));
    Sound* sound = f.MakeAt(1001, 1.0f);
    ASSERT_TRUE(sound->Play(1.0));
    for (float x : {2.0f, 3.0f})
    {
        sound->SetFloat(kX, x, 0);
        sound->Tick(0.1f);
    }
    const std::vector<float>& pitches = gLastVoice->mValues[kPitch];
    ASSERT_EQ(pitches.size(), 3u);
    EXPECT_FLOAT_EQ(pitches[0], 1.0f);
    EXPECT_FLOAT_EQ(pitches[1], 1.05f);
    EXPECT_FLOAT_EQ(pitches[2], 1.095f);
}

// Two sounds of one template at x = 2 and x = 4: the second joins the first, whose voice goes
// to the loudness-weighted mean (2 / 16 + 4 / 256) / (1 / 16 + 1 / 256) = 2.1176 and gains
// by the nearest member's attenuation 0.5. Members out of hearing leave the leader's place
// and gain 0. The leader's stop hands the voice to its member.
TEST(SoundLinks, AggregatePlaysItsMembersThroughTheLeadersVoice)
{
    Fixture f;
    f.Positional(10.0f);
    f.Set(kIsLooped, ZoVariant(true));
    f.Set(kAggregatable, ZoVariant(true));
    Sound* leader = f.MakeAt(1001, 2.0f);
    ASSERT_TRUE(leader->Play(1.0));
    cVoice* voice = gLastVoice;
    Sound* member = f.MakeAt(1002, 4.0f);
    ASSERT_TRUE(member->Play(1.0));
    EXPECT_EQ(gLastVoice, voice) << "a member makes no voice";
    EXPECT_EQ(member->Parent(), leader);
    EXPECT_EQ(leader->Children(), std::vector<Sound*>{member});

    leader->Tick(0.02f);
    EXPECT_NEAR(leader->AggregatePosition()[0], 2.1176471f, 1e-5f);
    EXPECT_FLOAT_EQ(leader->AggregateGain(), 1.0f);
    EXPECT_FLOAT_EQ(leader->AggregateAttenuation(), 0.5f);
    EXPECT_NEAR(voice->mValues[kX].back(), 2.1176471f, 1e-5f);

    leader->SetFloat(kX, 50.0f, 0);
    member->SetFloat(kX, 60.0f, 0);
    leader->UpdateDistance(0.02f);
    EXPECT_EQ(leader->AggregatePosition()[0], 50.0f);
    EXPECT_EQ(leader->AggregateGain(), 0.0f);

    leader->Stop(1, true);
    EXPECT_EQ(member->Parent(), nullptr);
    EXPECT_EQ(member->Voice(), voice);
    EXPECT_TRUE(member->Flags() & Sound::kVoicePlaying);
    EXPECT_TRUE(member->Flags() & Sound::kRegistered);
    EXPECT_EQ(voice->mStops, 0);
}

// A one-shot leader plays (its aggregate stands for itself until its voice plays), and its
// stop at the end of the sound (reason 0) ends its members too.
TEST(SoundLinks, AggregateEndingEndsItsMembers)
{
    Fixture f;
    f.Positional(10.0f);
    f.Set(kAggregatable, ZoVariant(true));
    Sound* leader = f.MakeAt(1001, 2.0f);
    ASSERT_TRUE(leader->Play(1.0));
    Sound* member = f.MakeAt(1002, 4.0f);
    ASSERT_TRUE(member->Play(1.0));
    leader->Stop(0, true);
    EXPECT_TRUE(member->IsFinished());
    EXPECT_EQ(member->Parent(), nullptr);
    bool finished = false;
    for (const auto& n : f.system.PendingNotifications())
        finished |= n.mType == Sound::kSoundFinishedNotification && n.mA == 1002 && n.mB == 3;
    EXPECT_TRUE(finished);
}

// The pass's aggregation: a leader that accepts another merges into it, voice given up; a
// member whose pitch moved away leaves and plays on its own.
TEST(SoundLinks, AggregationPassMergesAndLetsGo)
{
    Fixture f;
    f.Positional(10.0f);
    f.Set(kIsLooped, ZoVariant(true));
    f.Set(kAggregatable, ZoVariant(true));
    Sound* first = f.MakeAt(1001, 2.0f);
    first->SetFloat(kPitch, 2.0f, 0);
    ASSERT_TRUE(first->Play(1.0));
    gVoiceStops = 0;
    Sound* second = f.MakeAt(1002, 3.0f);
    ASSERT_TRUE(second->Play(1.0)); // pitch 1.0 against 2.0: a leader of its own
    ASSERT_EQ(second->Parent(), nullptr);
    first->SetFloat(kPitch, 1.1f, 0);
    f.system.UpdateAudioThread(1.02, 0.02); // a whole pass ends with the aggregation
    EXPECT_EQ(first->Parent(), second);
    EXPECT_EQ(first->Voice(), nullptr);
    EXPECT_EQ(gVoiceStops, 1);
    EXPECT_FALSE(first->Flags() & Sound::kRegistered);
    EXPECT_EQ(second->Children(), std::vector<Sound*>{first});

    first->SetFloat(kPitch, 1.5f, 0);
    f.system.AggregateSounds();
    EXPECT_EQ(first->Parent(), nullptr);
    EXPECT_TRUE(second->Children().empty());
    EXPECT_TRUE(first->Flags() & Sound::kRegistered);
}

// A member of an aggregate that is not placed fades out through its leader and then ends,
// returning its handle.
TEST(SoundLinks, MemberOfAnUnplacedAggregateFadesOutAndEnds)
{
    Fixture f;
    f.Set(kIsLooped, ZoVariant(true));
    f.Set(kAggregatable, ZoVariant(true));
    f.Set(0xE8AB99B9, ZoVariant(0.1f)); // "fadeout"
    Sound* leader = f.Make(1001);
    ASSERT_TRUE(leader->Play(1.0));
    Sound* member = f.Make(1002);
    ASSERT_TRUE(member->Play(1.0));
    ASSERT_EQ(member->Parent(), leader);
    member->Stop(2, false);
    EXPECT_TRUE(member->Flags() & Sound::kStopping);
    for (int frame = 0; frame < 10; ++frame)
        leader->Tick(0.02f);
    EXPECT_EQ(member->Parent(), nullptr);
    EXPECT_FALSE(member->Flags() & Sound::kStarted);
    bool released = false;
    for (const auto& n : f.system.PendingNotifications())
        released |= n.mType == Sound::kSoundReleasedNotification && n.mA == 1002;
    EXPECT_TRUE(released);
}

// A sound placed only after it started has no motion at its first placed update: the first
// measurement records where it stands instead of reading a jump from the origin.
TEST(SoundLinks, DopplerOfASoundPlacedLate)
{
    Fixture f;
    f.Positional(100.0f);
    f.Set(kIsLooped, ZoVariant(true));
    f.Set(0x9BFC37AC, Floats({0.0f, 0.0f, 10.0f, 0.5f}));
    Sound* sound = f.Make();
    ASSERT_TRUE(sound->Play(1.0));
    sound->SetFloat(kX, 5.0f, 0);
    sound->SetFloat(kY, 0.0f, 0);
    sound->SetFloat(kZ, 0.0f, 0);
    sound->Tick(0.1f);
    EXPECT_FLOAT_EQ(sound->DopplerFactor(), 1.0f);
    sound->SetFloat(kX, 6.0f, 0);
    sound->Tick(0.1f);
    EXPECT_FLOAT_EQ(sound->DopplerFactor(), 1.05f);
}
