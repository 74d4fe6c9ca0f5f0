/*
 * Makes creatures through cCreatureWorldFactory over the fixture's world and checks what the
 * world, the rig cache and the graphics side of ICreatureAnimTracks then report. SetUp registers
 * one model with the fake loader, and Make asks the factory for a creature by instance id in the
 * same group. The results are cast back to cAnimatedCreature where a test has to read fields that
 * the tracks interface does not show.
 */
#include "animation/runtime/startup/CreatureWorldFactory.h"

#include "animation/runtime/tests/support/ModelBuilder.h"
#include "animation/runtime/tests/support/WorldFixtures.h"
#include "skinner/tests/support/FakeCreatureModelLoader.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr uint32_t kGroup = 0x40626000u;

class CreatureWorldFactoryTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        mModel = Creature();
        // Creature models are "crt" resources.
        mLoader.Add({0xABCD, 0x2B978C46u, kGroup}, mModel.Description());
        // The factory is built on the world itself, so this has to follow the base SetUp.
        mMaker = std::make_unique<cCreatureWorldFactory>(*mWorld);
    }
    // Casting a null result gives null, so a failed creation is returned as it is and nothing is
    // put in mHeld.
    ICreatureAnimTracks* Make(uint32_t instance, float scale, const float* at = nullptr)
    {
        const float origin[3] = {0, 0, 0};
        // A unit quaternion turning about z: 0.36 + 0.64 = 1.
        const float rotation[4] = {0, 0, 0.6f, 0.8f};
        ICreatureAnimTracks* made = mMaker->CreateCreature(instance, kGroup, at ? at : origin, rotation, scale);
        if (auto* creature = dynamic_cast<cAnimatedCreature*>(made))
            mHeld.push_back(creature);
        return made;
    }

    ModelBuilder mModel;
    FakeCreatureModelLoader mLoader;
    std::unique_ptr<cCreatureWorldFactory> mMaker;
};

TEST_F(CreatureWorldFactoryTest, CreaturesComeFromTheWorldWithTheirPlacementAndScale)
{
    const float at[3] = {3, -2, 1};
    ICreatureAnimTracks* made = Make(0xABCD, 2.0f, at);
    auto* creature = dynamic_cast<cAnimatedCreature*>(made);
    ASSERT_NE(creature, nullptr);
    EXPECT_EQ(creature->GetWorld(), mWorld);
    ASSERT_EQ(mWorld->GetCreatureList()->size(), 1u);
    EXPECT_EQ(mWorld->GetCreatureList()->front(), creature);
    // The count stays 1 although the world's list also has the creature.
    EXPECT_EQ(creature->mRefCount, 1); // the caller's
    EXPECT_FLOAT_EQ(creature->mScale, 2.0f);
    EXPECT_EQ(creature->EffectiveLevel(), 0);
    float position[3], q[4];
    creature->GetPosition(position);
    creature->GetOrientation(q);
    EXPECT_FLOAT_EQ(position[0], 3.0f);
    EXPECT_FLOAT_EQ(position[1], -2.0f);
    EXPECT_FLOAT_EQ(position[2], 1.0f);
    EXPECT_FLOAT_EQ(q[2], 0.6f);
    EXPECT_FLOAT_EQ(q[3], 0.8f);
    // The rig of a key is cached: a second creature shares it.
    ICreatureAnimTracks* second = Make(0xABCD, 0.0f);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(dynamic_cast<cAnimatedCreature*>(second)->mInstance->GetRig(), creature->mInstance->GetRig());
    EXPECT_FLOAT_EQ(dynamic_cast<cAnimatedCreature*>(second)->mScale, 1.0f); // no usable scale: its own
    // Two creatures, one load: the second took the cached rig without asking the loader.
    EXPECT_EQ(mLoader.mRequests.size(), 1u);
    EXPECT_EQ(mMaker->GetMadeCount(), 2u);
}

TEST_F(CreatureWorldFactoryTest, KeysWithoutAModelMakeNothing)
{
    EXPECT_EQ(Make(0x999, 1.0f), nullptr);
    // Instance 0 counts as a failure just like an unknown one, which gives the 2 below.
    EXPECT_EQ(Make(0, 1.0f), nullptr);
    EXPECT_TRUE(mWorld->GetCreatureList()->empty());
    EXPECT_EQ(mMaker->GetFailedCount(), 2u);
}

TEST_F(CreatureWorldFactoryTest, TheGraphicsViewOfAWorldCreature)
{
    // Without a model factory the creature has no model: not loaded.
    ICreatureAnimTracks* bare = Make(0xABCD, 1.0f);
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->IsModelLoaded());
    bare->SetGameOwner(0x1234);
    EXPECT_EQ(bare->GetGameOwner(), 0x1234u);

    // With one, loaded once every model is ready.
    mWorld->SetModelFactory(&mFactory, true, 0, true, false);
    // Set before the creature is made, so that its models start out not ready and the first check
    // can see the unloaded state.
    mFactory.readyByKey = false;
    ICreatureAnimTracks* modelled = Make(0xABCD, 2.0f);
    ASSERT_NE(modelled, nullptr);
    EXPECT_FALSE(modelled->IsModelLoaded());
    for (FakeFactoryModel* model : mFactory.models)
        model->flags |= kModelFlagReady;
    EXPECT_TRUE(modelled->IsModelLoaded());

    // The bounds are the rig's box at the creature's scale.
    const cCreatureRig& rig = *dynamic_cast<cAnimatedCreature*>(modelled)->mInstance->GetRig();
    // Minimum corner in 0 to 2, maximum corner in 3 to 5. The creature stands at the origin, and
    // its rotation does not enter the expected numbers.
    float box[6];
    ASSERT_TRUE(modelled->GetModelBounds(box));
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(box[i], 2.0f * rig.boundsOrigin[i]);
        EXPECT_FLOAT_EQ(box[3 + i], 2.0f * (rig.boundsOrigin[i] + rig.boundsExtent[i]));
    }
    // Keeps a box of no height from passing the comparisons above.
    EXPECT_GT(box[5], box[2]);

    // The layer mask goes to every model; the colour is the tint.
    EXPECT_EQ(bare->GetLayerMask(), 0u) << "no model";
    // Bits 63, 2 and 0: a mask cut to 32 bits on the way would lose the top one.
    modelled->SetLayerMask(0x8000000000000005ull);
    EXPECT_EQ(modelled->GetLayerMask(), 0x8000000000000005ull);
    // Without a model the loop below would pass having checked nothing.
    ASSERT_FALSE(mFactory.models.empty());
    for (FakeFactoryModel* model : mFactory.models)
        EXPECT_EQ(model->mask, 0x8000000000000005ull);
    auto* creature = dynamic_cast<cAnimatedCreature*>(modelled);
    creature->mTint[0] = 0.25f, creature->mTint[1] = 0.5f, creature->mTint[2] = 0.75f;
    float colour[3];
    modelled->GetModelColour(colour);
    EXPECT_EQ(colour[0], 0.25f);
    EXPECT_EQ(colour[1], 0.5f);
    EXPECT_EQ(colour[2], 0.75f);
}

} // namespace
