// The sample definitions as the match registers them from the script folders and reads them
// from the asset data: the stun, poison and fear modifiers, the grunt's passive and AI
// definition with its phase and condition, and the condition script.

#include "ai/behavior/AgentBrain.h"
#include "data/descriptors/tables/GlobalDefinitions.h"
#include "gameplay/rules/AbilityRecords.h"
#include "lua/LuaDefinitionScripts.h"
#include "lua/LuaScriptSystem.h"
#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetReader.h"
#include "simulator/core/GameObject.h"
#include "simulator/core/TrundleSystems.h"
#include "simulator/globaldata/TarnGlobalData.h"
#include "testing/match/tests/MatchFixture.h"

#include <gtest/gtest.h>

namespace {

class SampleData : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(mMatch.Error(), ""); }
    const OV::ability* Find(const char* name) const { return OV::TarnGlobalData::FindAbility(mMatch.AbilityId(name)); }

    Match::cMatchSimulator mMatch{MatchOptions(false)};
};

TEST_F(SampleData, TheModifiersCarryTheirCategoryAndActivationTypes)
{
    const struct
    {
        const char* mName;
        int32_t mActivationType;
        int32_t mDebuffCategory;
        bool mRequiresAgent;
    } cases[] = {
        {"StunDebuff", 4, 0, false},   // refreshed through its script, crowd control
        {"PoisonDebuff", 0, -1, false}, // stacks; 0x2 is in neither category
        {"FearDebuff", 7, 1, true},    // one instance, restarted; holds the AI
        {"GruntHide", 6, -1, false},   // the passive, never twice
    };
    for (const auto& c : cases) {
        const OV::ability* a = Find(c.mName);
        ASSERT_NE(a, nullptr) << c.mName;
        EXPECT_EQ(a->mActivationType, c.mActivationType) << c.mName;
        EXPECT_EQ(Gameplay::GetDebuffCategory(*a), c.mDebuffCategory) << c.mName;
        EXPECT_EQ(a->mRequiresAgent, c.mRequiresAgent) << c.mName;
    }
    EXPECT_EQ(Find("StunDebuff")->mHandledEvents & 0x20, 0x20) << "the refresh event reaches the stun";
}

TEST_F(SampleData, TheGruntsAIDefinitionNamesItsPassiveAndTheBrainStartsAtThePhase)
{
    OV::tAssetReader<OV::AIDefinition> ai(OV::AssetCatalog::FindAssetByName("SampleGrunt.AIDefinition"));
    ASSERT_NE(ai.Get(), nullptr);
    EXPECT_EQ(ai.Get()->mAinodeCount, 2u);
    EXPECT_EQ(ai.Get()->mPassiveAbilityKey.mInstance, mMatch.AbilityId("GruntHide"));
    cGameObject* grunt = mMatch.Spawn("Grunt", 3.0f, 3.0f, 255);
    ASSERT_NE(grunt, nullptr);
    const cAgentBrain* brain = cAgentBrain::Of(*grunt);
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->mNodeStates.size(), 2u);
    EXPECT_EQ(brain->mCurrentNode, 0) << "node 0 holds the start phase";
}

TEST_F(SampleData, TheConditionScriptPassesWithNoPositionAndNoPlayer)
{
    const uint32_t id = mMatch.AbilityId("TargetIsNear");
    ASSERT_NE(OV::TarnGlobalData::FindCondition(id), nullptr);
    cLuaSystem* lua = CurrentLuaSystem();
    ASSERT_NE(lua, nullptr);
    cLuaConditionScripts conditions(*lua);
    OV::cConditionResult result;
    result.mPosition[0] = 9.0f;
    result.mByte = 7;
    EXPECT_TRUE(OV::TarnGlobalData::EvaluateCondition(id, 1, result, conditions));
    EXPECT_EQ(result.mPosition[0], 0.0f);
    EXPECT_EQ(result.mByte, 255);
}

} // namespace
