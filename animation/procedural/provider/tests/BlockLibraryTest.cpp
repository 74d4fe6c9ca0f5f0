// The provider's block library over the real animation runtime: the references it holds on the
// rigs of an animation world's creatures, and what the world's releasability check and the rig
// cache's trim do with them.
#include "animation/procedural/provider/tests/support/TestProvider.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/tests/support/WorldFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ProceduralAnim;

class BlockLibraryTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        ASSERT_TRUE(mProvider.LoadPartCapabilities());
        SetProceduralAnimServices(&mProvider);
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        SetProceduralAnimServices(nullptr);
    }
    // What holds a rig besides the library: the rig cache, the creatures' bodies and the
    // bindings the binding cache keeps of it.
    static int32_t OthersHolding(cCreatureRig* rig, int32_t bodies) { return 1 + bodies + CountBindingsOfRig(rig); }

    cProceduralAnimProvider mProvider{ProceduralAnimTest::CapabilitySource(), ProceduralAnimTest::NoGaits()};
};

TEST_F(BlockLibraryTest, ARegisteredRigIsHeldTwiceByTheLibrary)
{
    cAnimatedCreature* creature = FromRig("plant", true);
    ASSERT_TRUE(creature);
    cCreatureRig* rig = creature->mInstance->GetRig();
    ASSERT_NE(creature->PlayAnimation(0x10, nullptr), 0u);
    ASSERT_TRUE(mProvider.Baked().HasInstance(rig));
    // The library's own reference and its body's.
    EXPECT_EQ(mProvider.CountSkeletonRefs(rig), 2);
    EXPECT_EQ(rig->refCount, OthersHolding(rig, 1) + 2);
    // Registering again changes nothing.
    mProvider.RegisterSkeleton(rig);
    EXPECT_EQ(mProvider.CountSkeletonRefs(rig), 2);
    EXPECT_EQ(rig->refCount, OthersHolding(rig, 1) + 2);
    // A rig outside the cache is not registered.
    cAnimatedCreature* uncached = FromRig("quadruped", false);
    ASSERT_TRUE(uncached);
    EXPECT_EQ(mProvider.CountSkeletonRefs(uncached->mInstance->GetRig()), 0);
}

TEST_F(BlockLibraryTest, ARigStillUsedByACreatureIsNotReleasedAndTheLastOneLetsItGo)
{
    cAnimatedCreature* first = FromRig("plant", true);
    cAnimatedCreature* second = FromRig("plant", true);
    ASSERT_TRUE(first && second);
    cCreatureRig* rig = first->mInstance->GetRig();
    ASSERT_EQ(second->mInstance->GetRig(), rig);
    ASSERT_NE(first->PlayAnimation(0x10, nullptr), 0u);

    Forget(first);
    first->Release();
    // The second creature's body still holds the rig: not releasable, and the library keeps it.
    EXPECT_EQ(rig->releasable, 0);
    EXPECT_TRUE(mProvider.Baked().HasInstance(rig));
    EXPECT_EQ(rig->refCount, OthersHolding(rig, 1) + 2);
    // A trim leaves a rig that is not releasable alone.
    SetTuning(kRigTrimCountProperty, 5);
    mManager->Update();
    EXPECT_EQ(mManager->GetRigCacheSize(), 1u);
    EXPECT_TRUE(mProvider.Baked().HasInstance(rig));
    EXPECT_EQ(rig->refCount, OthersHolding(rig, 1) + 2);

    Forget(second);
    second->Release();
    // Only caches hold it now.
    EXPECT_EQ(rig->releasable, 1);
    EXPECT_EQ(rig->refCount, OthersHolding(rig, 0) + 2);
    // The trim drops the library's uses and the bindings, then the rig (a leak would fail the
    // run's leak check).
    mManager->Update();
    EXPECT_EQ(mManager->GetRigCacheSize(), 0u);
    EXPECT_FALSE(mProvider.Baked().HasInstance(rig));
}

TEST_F(BlockLibraryTest, ShutdownLetsTheRegisteredRigsGo)
{
    cAnimatedCreature* creature = FromRig("quadruped", true);
    ASSERT_TRUE(creature);
    cCreatureRig* rig = creature->mInstance->GetRig();
    ASSERT_TRUE(mProvider.Baked().HasInstance(rig));
    rig->AddRef();
    Forget(creature);
    creature->Release();
    mWorld->Shutdown();
    mManager->Shutdown();
    EXPECT_FALSE(mProvider.Baked().HasInstance(rig));
    // Ours is the only reference left.
    EXPECT_EQ(rig->refCount, 1);
    rig->Release();
}

TEST_F(BlockLibraryTest, ARequestBakesABlockAndTheWorldSetsTheBudget)
{
    cAnimatedCreature* creature = FromRig("plant", true);
    ASSERT_TRUE(creature);
    cCreatureRig* rig = creature->mInstance->GetRig();
    cAnimation* animation = LoadAnimationCached(nullptr, 0x500, nullptr);
    ASSERT_TRUE(animation);
    mProvider.RequestBake(rig, animation, 0, 0);
    EXPECT_EQ(mProvider.Baked().EntryCount(), 1u);
    // The entry holds the rig once more.
    EXPECT_EQ(mProvider.CountSkeletonRefs(rig), 3);
    std::shared_ptr<IAnimBlock> block = mProvider.FindBakedAnim(rig, animation, 0);
    ASSERT_TRUE(block);
    const AnimHeader& header = animation->Header();
    EXPECT_FLOAT_EQ(block->WeightScale(), (header.frameCount - 1.0f) * header.frameDuration);
    // Slices of no time bake one frame each until none is left.
    int32_t slices = 0;
    while (mProvider.Baked().BakeSlice(0.0f) && slices < 1000)
        ++slices;
    const BakedAnimEntry* entry = mProvider.Baked().Entry(rig, animation, 0);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->baked->bakedFrameCount, entry->baked->FrameCount());
    EXPECT_EQ(slices, entry->baked->FrameCount() - 2);

    Set(CreatureWorldProperty::kBlockBudget, uint32_t(4096));
    mWorld->Update(0.033f, nullptr);
    EXPECT_EQ(cBakedAnimManager::Budget(), 4096u);
    cBakedAnimManager::Budget() = kDefaultBakeBudget;
}

} // namespace
