// The match hero's character animation as the sample data compiled at build time gives it, read
// through the animation state machine's default world: the idle and move states its noun names
// are states of the shipped definitions, and a creature object's gaits step with it.

#include "client/animation/AnimationStateMachine.h"

#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/tests/AssetTestSupport.h"
#include "simulator/core/GameObject.h"
#include "testing/paths/TestPaths.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include "client/tests/support/SampleAssetData.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class CharacterAnimationSampleData : public SampleAssetDataTest
{
};

TEST_F(CharacterAnimationSampleData, TheMatchHeroStandsInIdleAndWalksInMoveOfTheShippedStates)
{
    OV::cAsset* hero = OV::AssetCatalog::FindAssetByName("MatchHero.Noun");
    ASSERT_NE(hero, nullptr);
    cGameObject object{};
    object.mNoun = hero;
    const AnimationWorld world = AnimationWorld::Default();
    const cCharacterAnimation* record = world.characterAnimation(&object);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->idleAnimState, Zo::StdC::FNV1HashString8NoCase("idle"));
    EXPECT_EQ(record->moveAnimState, Zo::StdC::FNV1HashString8NoCase("move"));
    EXPECT_EQ(record->walkStopState, Zo::StdC::FNV1HashString8NoCase("walk_stop"));
    EXPECT_EQ(record->combatMoveAnimState, 0u);
    // A creature: its body's gaits step as its object moves.
    EXPECT_TRUE(world.locomotionFlag(&object));

    std::ifstream in(QmTest::TestPath("QM_SOURCE_DIR") + "/data/default/Animation/CreatureStates.00339479",
                     std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    AnimationStateMachine machine;
    ASSERT_TRUE(machine.LoadText(text.data(), text.size(), "CreatureStates"));
    for (const uint32_t id : {record->idleAnimState, record->moveAnimState, record->walkStopState})
    {
        const AnimState* state = machine.FindAnimState(id);
        ASSERT_NE(state, nullptr) << std::hex << id;
        EXPECT_FALSE(state->anims.empty()) << std::hex << id;
    }
    // The basic attack's two swings (its animation states by animation index) play once each.
    for (const char* name : {"attack_swing", "attack_lunge"})
    {
        const AnimState* state = machine.FindAnimState(Zo::StdC::FNV1HashString8NoCase(name));
        ASSERT_NE(state, nullptr) << name;
        EXPECT_EQ(state->anims.size(), 1u) << name;
    }

    // An object whose noun names no character animation, or that has no noun, has none and
    // no locomotion of a creature.
    cGameObject bolt{};
    bolt.mNoun = OV::AssetCatalog::FindAssetByName("SampleBolt.Noun");
    ASSERT_NE(bolt.mNoun, nullptr);
    EXPECT_EQ(world.characterAnimation(&bolt), nullptr);
    EXPECT_FALSE(world.locomotionFlag(&bolt));
    cGameObject none{};
    EXPECT_EQ(world.characterAnimation(&none), nullptr);
    EXPECT_FALSE(world.locomotionFlag(&none));
}

} // namespace
