// The patch voice: parameters the patch does not take, a patch that ends on its own, and the
// group ids of two voices.
#include "audio/game/sound/PatchVoice.h"
#include "audio/game/sound/PatchAllocator.h"
#include "audio/game/sound/PatchBundles.h"
#include "audio/game/sound/PatchVoiceManager.h"
#include "audio/game/sound/tests/BundleRecord.h"

#include "audio/game/layer/AudioSystem.h"
#include "audio/patches/System.h"

#include "app/kernel/AppServiceTables.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace Sound;

namespace
{

constexpr uint32_t kVolume = 0x8FFEBE43; // "volume"

// Hands out the patch bundle of tests/data/voice.bundle for every key.
class cBundleAudio final : public Audio::AudioSystem
{
public:
    bool GetOrLoadResource(const Zo::ResourceKey&, IResourceObject*& out) override
    {
        // The bundle is null until SetUp has created it, and a request then fails instead of
        // handing out null.
        if (mBundle == nullptr)
            return false;
        mBundle->AddRef();
        out = mBundle;
        return true;
    }
    // Holds the reference that CreateResource handed over in SetUp; TearDown gives it back.
    IResourceObject* mBundle = nullptr;
};

class PatchVoice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mPrevious = GetResourceManager();
        SetResourceManager(nullptr);
        mManager->AddRef();
        // The engine must exist before the bundle is created below, because creating the resource
        // loads the bundle into it. The manager is passed as the engine's voice host.
        ASSERT_TRUE(ZoPd::CreateSingleton(ZoPd::GameConfiguration(&mAllocator, mManager)));
        mQueue->Open();
        cFactoryBinaryZoPD* factory = new cFactoryBinaryZoPD(mQueue);
        factory->AddRef();
        SoundTesting::cBundleRecord record("voice.bundle");
        ASSERT_TRUE(factory->CreateResource(&record, &mAudio.mBundle, nullptr, cPatchBundleResource::kType));
        factory->Release();
    }
    // The order matters: the updatables go first, the bundle is released while the engine still
    // exists, and the manager goes after the engine that has it as host.
    void TearDown() override
    {
        mAudio.Updatables().Clear();
        if (mAudio.mBundle)
            mAudio.mBundle->Release();
        ZoPd::DestroySingleton();
        mQueue->Close();
        mManager->Release();
        SetResourceManager(mPrevious);
    }
    // The caller owns the returned reference and must release it. The voice has its resource key
    // but no patch instance until Acquire.
    cPatchVoice* Voice()
    {
        auto* voice = new cPatchVoice(mAudio, mManager);
        voice->AddRef();
        voice->SetResourceKey(mAudio.HashName("voice"), cPatchVoice::kVoiceType, Audio::AudioSystem::kAudioGroup);
        return voice;
    }
    // Counts the finish notifications still pending for one voice id, each match adding 1, so a
    // voice that reports its end twice shows up as 2.
    size_t Finished(uint32_t voiceId)
    {
        size_t n = 0;
        for (const auto& p : mAudio.PendingNotifications())
            n += p.mType == cPatchVoice::kVoiceFinished && p.mA == voiceId;
        return n;
    }

    ResourceManager* mPrevious = nullptr;
    cBundleAudio mAudio;
    cPatchAllocator mAllocator;
    cZoPDVoiceManager* mManager = new cZoPDVoiceManager(&mAudio);
    std::shared_ptr<cPatchBundleQueue> mQueue = std::make_shared<cPatchBundleQueue>();
};

} // namespace

TEST_F(PatchVoice, PropertiesThePatchDoesNotTakeGoToTheGroupButTheDistancesDoNot)
{
    cPatchVoice* voice = Voice();
    ASSERT_TRUE(voice->Acquire());
    Audio::IGroup* group = mAudio.FindGroup(voice->GetGroupId());
    ASSERT_NE(group, nullptr);

    EXPECT_TRUE(voice->SetFloat(mAudio.HashName("finish"), 0.0f, false)); // the patch's own
    // The distances are refused outright: the call returns false and the group has no value for
    // the minimum distance. Volume, which the patch does not take either, returns true because the
    // group stores it.
    EXPECT_FALSE(voice->SetFloat(cPatchVoice::kMinDistance, 3.0f, false));
    EXPECT_FALSE(voice->SetFloat(cPatchVoice::kMaxDistance, 30.0f, false));
    float value = 0.0f;
    EXPECT_FALSE(group->QueryFloat(cPatchVoice::kMinDistance, value));
    EXPECT_TRUE(voice->SetFloat(kVolume, 0.5f, false));
    ASSERT_TRUE(group->QueryFloat(kVolume, value));
    EXPECT_EQ(value, 0.5f);

    voice->Release(); // unloads: the group and the instance go
    // With no other group present, the voice's group had the first id, 0x00010000. It must be gone
    // once the voice is unloaded.
    EXPECT_EQ(mAudio.FindGroup(0x00010000), nullptr);
}

TEST_F(PatchVoice, APatchThatEndsOnItsOwnFinishesTheVoiceOnce)
{
    cPatchVoice* voice = Voice();
    voice->SetId(77);
    ASSERT_TRUE(voice->Acquire());
    ASSERT_TRUE(voice->Play(0.0));
    voice->Update(0.02f);
    EXPECT_EQ(Finished(77), 0u);

    ASSERT_TRUE(voice->SetFloat(mAudio.HashName("finish"), 1.0f, false)); // the patch clears busy
    // The engine has to run once so that the patch can react to the value; the voice sees the end
    // in its own updates after that.
    ZoPd::GetSingleton()->Update();
    // Several frames are run, so that a voice that reported its end in each update would give a
    // count above 1.
    for (int frame = 0; frame < 4; ++frame)
        voice->Update(0.02f);
    EXPECT_EQ(Finished(77), 1u);
    EXPECT_EQ(voice->GetFlags() & (cPatchVoice::kPlaying | cPatchVoice::kRegistered), 0u);
    voice->Release();
}

TEST_F(PatchVoice, TwoVoicesGetDifferentGroupIdsAboveTheHandleRings)
{
    ASSERT_TRUE(mAudio.CreateGroup(0x00010000)); // taken already: skipped
    cPatchVoice* a = Voice();
    cPatchVoice* b = Voice();
    ASSERT_TRUE(a->Acquire());
    ASSERT_TRUE(b->Acquire());
    // The search starts at 0x00010000, which is taken, so voice a gets the next id and b the one
    // after it.
    EXPECT_EQ(a->GetGroupId(), 0x00010001u);
    EXPECT_EQ(b->GetGroupId(), 0x00010002u);
    // The manager must know the group by the patch instance, because sounds started by the patch
    // look it up that way.
    EXPECT_EQ(mManager->FindInstanceGroup(a->GetInstanceId()), a->GetGroupId());
    a->Release();
    b->Release();
    mAudio.ReleaseGroups();
}

// A new patch instance hears the current value of every control parameter of the audio system.
TEST_F(PatchVoice, AcquiringPostsTheControlValues)
{
    class cPosts final : public ZoPd::IEventListener
    {
    public:
        void SymbolPosted(uint32_t, const char*) override {}
        void FloatPosted(uint32_t id, float value) override { mFloats.emplace_back(id, value); }
        void BangPosted(uint32_t) override {}
        std::vector<std::pair<uint32_t, float>> mFloats;
    } posts;
    // A timer is one of the controls whose value is posted, so 0x4444 with 0.25 is the pair
    // expected below.
    ASSERT_TRUE(mAudio.CreateTimer(0x4444, nullptr));
    ASSERT_TRUE(mAudio.SetTimer(0x4444, 0.25f));
    // The listener is set after the timer has its value, so what it records comes from acquiring
    // the voice. It is removed before the local object goes out of scope.
    ZoPd::GetSingleton()->GetEvents().SetEventListener(&posts);
    cPatchVoice* voice = Voice();
    ASSERT_TRUE(voice->Acquire());
    ZoPd::GetSingleton()->GetEvents().SetEventListener(nullptr);
    EXPECT_EQ(posts.mFloats, (std::vector<std::pair<uint32_t, float>>{{0x4444, 0.25f}}));
    voice->Release();
    mAudio.ReleaseTimers();
}
