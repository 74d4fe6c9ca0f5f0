// The patch engine's voice host: late starts, settings and position for patch sounds, controls
// by name hash, and the handle given back on every failed start.
#include "audio/game/sound/PatchVoiceManager.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/Group.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Sound.h"
#include "audio/game/sound/tests/FakeVoice.h"
#include "audio/game/tests/support/FakeAudioCore.h"

#include "app/kernel/AppServiceTables.h"
#include "Core/AxlKernel/text/ZoVariant.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Sound;

namespace
{

// The same ids serve as properties of a group and as hashes of start parameters, which is how a
// patch's own coordinates can replace those of its group.
constexpr uint32_t kX = 0x050C5D67, kY = 0x050C5D66, kZ = 0x050C5D65;
constexpr uint32_t kVolume = 0x8FFEBE43; // "volume"
// Notification type by which the audio system learns that a handle is free again; cHostAudio
// records the handles posted with it.
constexpr uint32_t kReleased = 0x03A129EE;

// Parameters of a voice player: floats and symbols by name, in the order given.
class cParameters final : public ZoPd::IVoiceParameterIterator
{
public:
    void Add(uint32_t hash, const char* name, float f) { mItems.push_back({hash, name, f, nullptr}); }
    void AddSymbol(uint32_t hash, const char* name, const char* s) { mItems.push_back({hash, name, 0.0f, s}); }
    // Searches from the front without moving the Next position, so lookups and a walk can be
    // mixed. With two items of the same hash, the first one added is found.
    bool Find(uint32_t nameHash, ZoPd::VoiceParameterValue* value) override
    {
        for (const Item& i : mItems)
            if (i.hash == nameHash)
                return Fill(i, value), true;
        return false;
    }
    // The position only moves forward and is not reset, so one object can be walked once. A second
    // start that needs the same parameters needs a new object.
    bool Next(ZoPd::t_symbol* name, ZoPd::VoiceParameterValue* value) override
    {
        if (mNext >= mItems.size())
            return false;
        const Item& i = mItems[mNext++];
        *name = {i.hash, i.name};
        Fill(i, value);
        return true;
    }

private:
    struct Item
    {
        uint32_t hash;
        const char* name;
        float f;
        const char* s;
    };
    // A null string marks a float item, so AddSymbol must not be given null. A symbol's hash is
    // left at 0 and its text is passed on.
    static void Fill(const Item& i, ZoPd::VoiceParameterValue* value)
    {
        value->kind = i.s ? ZoPd::kVoiceParameterSymbol : ZoPd::kVoiceParameterFloat;
        value->f = i.f;
        value->s = {0, i.s};
    }
    std::vector<Item> mItems;
    size_t mNext = 0;
};

// An audio system whose configurations and voice settings the test gives, whose internal
// handle ring can be emptied, and which records the handles posted as released.
class cHostAudio final : public Audio::AudioSystem
{
public:
    // Takes the sounds down in steps: stop those that were started, drop the updatables, then
    // unlink and remove what is left in the list. The property lists are released last, after the
    // sounds that may have been started from them.
    ~cHostAudio() override
    {
        // The started sounds are gathered first, so that stopping them cannot disturb the list
        // while it is being walked.
        std::vector<Audio::Sound*> started;
        for (Audio::IListedSound* s = Sounds().Head(); s; s = s->mSoundListLink.mNext)
            if (auto* sound = dynamic_cast<Audio::Sound*>(s); sound && (sound->Flags() & Audio::Sound::kStarted))
                started.push_back(sound);
        for (Audio::Sound* sound : started)
            sound->Stop(1, true);
        Updatables().Clear();
        for (Audio::IListedSound* s = Sounds().Head(); s;)
        {
            // The next link is read before the sound is removed, since the link cannot be relied
            // on afterwards.
            Audio::IListedSound* next = s->mSoundListLink.mNext;
            Sounds().Remove(s);
            RemoveSound(s);
            s = next;
        }
        for (auto& [id, list] : mLists)
            list->Release();
    }
    // Creates the list on first use and returns the same one for the same pair later. The map owns
    // the reference, so callers must not release the result.
    Audio::ResourceConfiguration* List(uint32_t instance, uint32_t type)
    {
        Audio::ResourceConfiguration*& list = mLists[{instance, type}];
        if (list == nullptr)
        {
            list = new Audio::ResourceConfiguration;
            list->AddRef();
        }
        return list;
    }
    bool GetOrLoadResource(const Zo::ResourceKey& key, IResourceObject*& out) override
    {
        // Failed requests are recorded too, so a test can prove that nothing at all was looked up.
        mRequested.push_back(key);
        auto it = mLists.find({key.mInstance, key.mType});
        if (it == mLists.end() || key.mGroup != kAudioGroup)
            return false;
        // The caller gets a reference of its own; the map keeps the one taken in List.
        it->second->AddRef();
        out = it->second;
        return true;
    }
    bool GetPropertyList(uint32_t instance, uint32_t group, Audio::IPropertyList*& out) override
    {
        auto it = mLists.find({instance, kConfigurationType});
        if (it == mLists.end() || group != kAudioGroup)
            return false;
        it->second->AddRef();
        out = it->second;
        return true;
    }
    uint32_t AllocateInternalHandle() override
    {
        // Counts attempts, including those that return 0 because the ring is empty. A count of 0
        // therefore shows that a start was refused before it asked for a handle.
        ++mHandlesTaken;
        return mRingEmpty ? 0 : Audio::AudioSystem::AllocateInternalHandle();
    }
    // Nothing is passed on to the base class: a released handle is noted and other notifications
    // are dropped.
    void PostNotification(uint32_t type, uint32_t a, uint32_t, uint32_t) override
    {
        if (type == kReleased)
            mReleased.push_back(a);
    }

    std::map<std::pair<uint32_t, uint32_t>, Audio::ResourceConfiguration*> mLists;
    std::vector<Zo::ResourceKey> mRequested;
    std::vector<uint32_t> mReleased;
    int mHandlesTaken = 0;
    bool mRingEmpty = false;
};

class PatchVoiceManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The resource manager is global state, so it is saved here, replaced by null for the test
        // and put back in TearDown.
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        mManager->AddRef();
        mSoundId = mAudio.HashName("boom");
        // A start needs both halves: the template names the voice type, and the registration below
        // supplies the function that creates a voice of that type.
        mAudio.List(mSoundId, Audio::AudioSystem::kConfigurationType) // the sound's template
            ->SetValue(SoundTesting::cFakeVoice::kTypeKey, ZoVariant(SoundTesting::cFakeVoice::kType));
        mAudio.RegisterVoiceType(SoundTesting::cFakeVoice::kType,
                                 [](Audio::AudioSystem&) -> Audio::IVoice* { return new SoundTesting::cFakeVoice; });
        mAudio.Samples().SetSampleKind(mSoundId, 0);
        mAudio.Handles().FillInternalRing(); // as the start-up does
    }
    void TearDown() override
    {
        // The manager was given a pointer to mAudio, so it is released while that member still
        // exists.
        mManager->Release();
        SetResourceManager(mPrevious);
    }
    // Starts the sound "boom" for a patch named "thunder". The handle is written on failure as
    // well, and h begins at 0, so a caller never reads an unset value.
    bool Start(double time, cParameters& parameters, int32_t instance = 7, uint32_t* handle = nullptr)
    {
        uint32_t h = 0;
        const bool started =
            mManager->StartVoice({mSoundId, "boom"}, time, parameters, {instance, {0, "thunder"}}, &h);
        if (handle)
            *handle = h;
        return started;
    }
    Audio::Sound* Started(uint32_t handle) { return dynamic_cast<Audio::Sound*>(mAudio.FindSound(handle)); }

    ResourceManager* mPrevious = nullptr;
    cHostAudio mAudio;
    cZoPDVoiceManager* mManager = new cZoPDVoiceManager(&mAudio);
    uint32_t mSoundId = 0;
};

} // namespace

TEST_F(PatchVoiceManager, CurrentTimeIsTheStartOfTheNextBlock)
{
    EXPECT_EQ(mManager->CurrentTime(), 0.0); // no middleware core
    Audio::Testing::cFakeAudioCore core;
    core.SetSampleRate(48000.0f);
    core.SetMixTime(3.0);
    mAudio.SetCore(&core);
    // The next block starts 256 frames after the mix time: 256 / 48000 is about 5.33 ms, which
    // gives about 3.00533 s.
    EXPECT_DOUBLE_EQ(mManager->CurrentTime(), 3.0 + 256.0 / 48000.0);
    // The core is a local of the test and mAudio outlives it, so it has to be detached before the
    // test returns.
    mAudio.SetCore(nullptr);
}

TEST_F(PatchVoiceManager, StartsMoreThanTwoSecondsLateAreRefusedBeforeTakingAHandle)
{
    Audio::Testing::cFakeAudioCore core;
    // 256 / 25600 = 0.01 s, and with a mix time of 9.99 the current time is 10.0. A start at 7.5
    // is then 2.5 s late and refused, while one at 8.5 is 1.5 s late and goes ahead.
    core.SetSampleRate(25600.0f); // CurrentTime = mix time + 0.01
    core.SetMixTime(9.99);
    mAudio.SetCore(&core);
    cParameters none;
    EXPECT_FALSE(Start(7.5, none));
    EXPECT_EQ(mAudio.mHandlesTaken, 0);
    uint32_t handle = 0;
    EXPECT_TRUE(Start(8.5, none, 7, &handle));
    // Handles of the internal ring lie between 2001 and 3000.
    EXPECT_GE(handle, 2001u);
    EXPECT_LE(handle, 3000u);
    EXPECT_NE(Started(handle), nullptr);
    EXPECT_TRUE(mManager->IsVoicePlaying(handle));
    mAudio.SetCore(nullptr);
}

TEST_F(PatchVoiceManager, AnEmptyInternalRingFailsTheStartWithoutASound)
{
    // The allocation now returns 0, which means no handle. The start must fail on it and must not
    // post 0 as a released handle.
    mAudio.mRingEmpty = true;
    cParameters none;
    EXPECT_FALSE(Start(0.0, none));
    EXPECT_EQ(mAudio.FindSound(0), nullptr);
    EXPECT_TRUE(mAudio.mRequested.empty()); // nothing looked up for "no sound"
    EXPECT_TRUE(mAudio.mReleased.empty());
}

TEST_F(PatchVoiceManager, AFailedStartPostsItsHandleAsReleased)
{
    for (auto& [id, list] : mAudio.mLists) // no template for the sound
        list->Release();
    // The lists were just released, so their pointers must leave the map too, or the destructor of
    // mAudio would release them a second time.
    mAudio.mLists.clear();
    cParameters none;
    EXPECT_FALSE(Start(0.0, none));
    // The handle was taken before the missing template made the start fail, so it has to be posted
    // back exactly once.
    ASSERT_EQ(mAudio.mReleased.size(), 1u);
    EXPECT_GE(mAudio.mReleased[0], 2001u);
}

TEST_F(PatchVoiceManager, WithoutCoordinatesASoundTakesItsVoiceGroupsPositionAndJoinsIt)
{
    constexpr uint32_t kGroup = 0x00010000;
    ASSERT_TRUE(mAudio.CreateGroup(kGroup));
    Audio::IGroup* group = mAudio.FindGroup(kGroup);
    group->SetFloat(kX, 1.0f, 1);
    group->SetFloat(kY, 2.0f, 1);
    group->SetFloat(kZ, -3.0f, 1);
    // Ties patch instance 7 to the group. The starts below pass the same instance number, which is
    // how a sound finds the position to take and the group to join.
    mManager->EnterInstance(7, kGroup);

    cParameters none;
    uint32_t handle = 0;
    ASSERT_TRUE(Start(0.0, none, 7, &handle));
    float x = 0, y = 0, z = 0;
    ASSERT_TRUE(Started(handle)->GetFloat(kX, x) && Started(handle)->GetFloat(kY, y) && Started(handle)->GetFloat(kZ, z));
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 2.0f);
    EXPECT_EQ(z, -3.0f);
    EXPECT_EQ(static_cast<Audio::Group*>(group)->MemberCount(), 1u);

    // The patch's own coordinates win.
    cParameters placed;
    // All three coordinates are given this time, so x comes out as 5 and not as the group's 1.
    placed.Add(kX, "x", 5.0f), placed.Add(kY, "y", 6.0f), placed.Add(kZ, "z", 7.0f);
    ASSERT_TRUE(Start(0.0, placed, 7, &handle));
    ASSERT_TRUE(Started(handle)->GetFloat(kX, x));
    EXPECT_EQ(x, 5.0f);
    mAudio.ReleaseGroups();
}

TEST_F(PatchVoiceManager, ParametersBecomePropertiesAndTheSoundsTemplateWinsOverThePatchsSettings)
{
    constexpr uint32_t kShared = 0x1234, kOnlySettings = 0x5678;
    // The shared key is 1 in the sound's template and 2 in the patch's settings, and the sound
    // must see 1. The other key is in the settings alone, so its 3 comes through.
    mAudio.List(mSoundId, Audio::AudioSystem::kConfigurationType)->SetValue(kShared, ZoVariant(1.0f));
    // The settings are found under the hash of the patch's name, so this must be the name that
    // Start passes.
    Audio::ResourceConfiguration* settings = mAudio.List(mAudio.HashName("thunder"), cZoPDVoiceManager::kVoiceSettingsType);
    settings->SetValue(kShared, ZoVariant(2.0f));
    settings->SetValue(kOnlySettings, ZoVariant(3.0f));

    cParameters parameters;
    parameters.Add(kVolume, "volume", 0.25f);
    uint32_t handle = 0;
    ASSERT_TRUE(Start(0.0, parameters, 7, &handle));
    Audio::Sound* sound = Started(handle);
    float value = 0;
    ASSERT_TRUE(sound->GetFloat(kVolume, value));
    EXPECT_EQ(value, 0.25f);
    const Audio::IPropertyList* source = sound->PropertySource();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->GetFloat(kShared, value));
    EXPECT_EQ(value, 1.0f);
    ASSERT_TRUE(source->GetFloat(kOnlySettings, value));
    EXPECT_EQ(value, 3.0f);
}

TEST_F(PatchVoiceManager, AControlNamedVolumeSetsVolumeOfTheSoundUnderThatHash)
{
    uint32_t control = 0;
    // A control resolves to its own name hash. The sound is then started with that number as its
    // handle, so setting a float on the control reaches the sound.
    ASSERT_TRUE(mManager->ResolveControl(kVolume, "volume", &control));
    EXPECT_EQ(control, kVolume);
    ASSERT_TRUE(mAudio.StartSound(mSoundId, control, mAudio.List(mSoundId, Audio::AudioSystem::kConfigurationType),
                                  nullptr, nullptr));
    EXPECT_TRUE(mManager->SetVoiceFloat(control, {kVolume, "volume"}, 0.5f));
    float value = 0;
    ASSERT_TRUE(Started(control)->GetFloat(kVolume, value));
    EXPECT_EQ(value, 0.5f);
    EXPECT_FALSE(mManager->SetVoiceFloat(0x99, {kVolume, "volume"}, 0.5f)); // nothing under it
}
