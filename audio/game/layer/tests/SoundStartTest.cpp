// Starting sounds: probability on the program's 15-bit draws, the minimum quality level, a
// handle that already has a sound, re-triggering a same-id victim, paused groups, and the ids
// that failed within a pass.
#include "audio/game/layer/AudioSystem.h"
#include "audio/game/layer/ResourceConfiguration.h"
#include "audio/game/layer/Sound.h"

#include "Core/AxlKernel/text/ZoVariant.h"
#include "Core/AxlKernel/time/ProgramRand.h"

#include <gtest/gtest.h>

using namespace Audio;

namespace
{

constexpr uint32_t kSoundId = 0x5151;
constexpr uint32_t kProbability = 0x8FC9308E, kMinimumQuality = 0xB2550953, kPolyphony = 0xBAF7F4F9;
constexpr uint32_t kPolyphonyMode = 0x07F28ACC, kGroups = 0x7CB81A35;

struct Fixture
{
    Fixture()
    {
        list->AddRef();
        system.Samples().SetSampleKind(kSoundId, 0); // category A
    }
    ~Fixture()
    {
        system.Updatables().Clear();
        for (IListedSound* s = system.Sounds().Head(); s;)
        {
            IListedSound* next = s->mSoundListLink.mNext;
            system.Sounds().Remove(s);
            system.RemoveSound(s);
            s = next;
        }
        list->Release();
    }
    void Set(uint32_t id, const ZoVariant& value) { list->SetValue(id, value); }
    bool Start(uint32_t handle, Sound** out = nullptr)
    {
        return system.StartSound(kSoundId, handle, list, nullptr, out);
    }
    AudioSystem system;
    ResourceConfiguration* list = new ResourceConfiguration;
};

} // namespace

// Seed 20057 draws 0, seed 1 draws 41 (r = 41 / 32767 = 0.00125).
TEST(SoundStart, ProbabilityAgainstTheDraw)
{
    struct Case
    {
        bool mHasKey;
        float mProbability;
        uint32_t mSeed;
        bool mPlays;
    };
    for (const Case c : {Case{false, 0.0f, 1, true}, Case{true, 1.0f, 1, true}, Case{true, 1.5f, 1, true},
                         Case{true, 0.0f, 20057, true}, Case{true, 0.0f, 1, false}, Case{true, 0.001f, 1, false},
                         Case{true, 0.002f, 1, true}})
    {
        Fixture f;
        if (c.mHasKey)
            f.Set(kProbability, ZoVariant(c.mProbability));
        Zo::StdC::SeedProgramRand(c.mSeed);
        EXPECT_EQ(f.Start(1001), c.mPlays) << c.mProbability << " seed " << c.mSeed;
        EXPECT_EQ(f.system.FindSound(1001) != nullptr, c.mPlays);
    }
}

TEST(SoundStart, MinimumQualityLevel)
{
    for (const int level : {1, 2, 3})
    {
        Fixture f;
        f.Set(kMinimumQuality, ZoVariant(int32_t(3)));
        f.system.Settings().mQualityLevel = level;
        EXPECT_EQ(f.Start(1001), level == 3) << level;
    }
}

TEST(SoundStart, AHandleWithASoundGetsItBack)
{
    Fixture f;
    Sound* first = nullptr;
    ASSERT_TRUE(f.Start(1001, &first));
    Sound* again = nullptr;
    EXPECT_TRUE(f.Start(1001, &again));
    EXPECT_EQ(again, first);
    EXPECT_EQ(f.system.Sounds().Count(), 1u);
    first->Release();
    again->Release();
}

// Polyphony 1 with a non-blocking mode: the second start steals the first instance of the same
// id, which carries on under the new handle; the old handle is stopped and freed.
TEST(SoundStart, StealingASameIdVictimKeepsOneSound)
{
    Fixture f;
    f.Set(kPolyphony, ZoVariant(uint32_t(1)));
    f.Set(kPolyphonyMode, ZoVariant(uint32_t(0x1234)));
    Sound* first = nullptr;
    ASSERT_TRUE(f.Start(1001, &first));
    f.system.PendingNotifications().clear();
    Sound* second = nullptr;
    ASSERT_TRUE(f.Start(1002, &second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetHandle(), 1002u);
    EXPECT_EQ(f.system.FindSound(1001), nullptr);
    EXPECT_EQ(f.system.FindSound(1002), second);
    EXPECT_EQ(f.system.Sounds().Count(), 1u);
    const auto& posted = f.system.PendingNotifications();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].mType, 0x03A129E8u);
    EXPECT_EQ(posted[0].mA, 1001u);
    EXPECT_EQ(posted[0].mB, 1u);
    EXPECT_EQ(posted[1].mType, 0x03A129EEu);
    EXPECT_EQ(posted[1].mA, 1001u);
    first->Release();
    second->Release();
}

TEST(SoundStart, ASoundOfAPausedGroupStartsPaused)
{
    Fixture f;
    const uint32_t group = 0x00A4B1E5;
    ZoVariant groups;
    groups.Assign(kVariantTypeUInt32, kVariantFlagArray | kVariantFlagHeap, &group, 4, 1);
    f.Set(kGroups, groups);
    f.system.PausedGroups().push_back(group);
    Sound* sound = nullptr;
    ASSERT_TRUE(f.Start(1001, &sound));
    EXPECT_TRUE(sound->IsPaused(IListedSound::kGameContext, false));
    EXPECT_EQ(f.system.AddInstanceCount(kSoundId, 0), 0);
    sound->Release();

    Fixture g;
    ASSERT_TRUE(g.Start(1001, &sound));
    EXPECT_FALSE(sound->IsPaused(IListedSound::kAnyContext, false));
    EXPECT_EQ(g.system.AddInstanceCount(kSoundId, 0), 1);
    sound->Release();
}

// A failed start by id marks the id: a second start in the same pass fails without trying,
// even once it could play; the end of the pass forgets it.
TEST(SoundStart, AFailedIdIsNotTriedAgainInThePass)
{
    Fixture f;
    f.Set(kMinimumQuality, ZoVariant(int32_t(3)));
    f.system.Settings().mQualityLevel = 1;
    EXPECT_FALSE(f.system.StartSoundById(kSoundId, 1001, f.list, 0.0));
    f.system.Settings().mQualityLevel = 3;
    EXPECT_FALSE(f.system.StartSoundById(kSoundId, 1002, f.list, 0.0));
    EXPECT_EQ(f.system.FindSound(1002), nullptr);
    f.system.PostUpdate();
    EXPECT_TRUE(f.system.StartSound(kSoundId, 1002, f.list, nullptr, nullptr));
}

// "boom" hashes (FNV-1, lower case) to 0x68FE5F58: the sound of that id is made under the handle.
TEST(SoundStart, ByNameStartsTheHashedId)
{
    Fixture f;
    f.system.Samples().SetSampleKind(0x68FE5F58, 0);
    f.system.StartSoundByName("boom", 1001, f.list, 0.0); // its play fails: the list names no voice
    ISound* sound = f.system.FindSound(1001);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->GetSoundId(), 0x68FE5F58u);
    EXPECT_FALSE(f.system.StartSoundByName("", 1002, f.list, 0.0));
}
